/*
 * Supplies the expected exit code and stdout of a tool's run, either from golden files or, when
 * recording, from the run itself. The store built from the environment carries the mode through
 * each call. Comparing only reads; recording first rules out the refused mode, then updates the
 * file and returns what the tool gave, so the caller's comparison holds.
 */
#include "gild/support/golden_record.hpp"

#include <unistd.h>

#include <utility>

#include "gild/error.hpp"
#include "gild/fail.hpp"
#include "gild/file_io.hpp"
#include "gild/support/atomic_file.hpp"
#include "gild/support/golden_files.hpp"

namespace gild::support {
namespace {

std::filesystem::path golden_file(const GoldenStore& store, std::string_view golden_name,
                                  std::string_view extension) {
  return store.dir / (std::string(golden_name) + std::string(extension));
}

// The whole line in one write, so that the lines of cases recording at once
// never interleave. The line is a courtesy: the file is recorded whether or
// not it can be shown.
void report(int fd, const std::string& line) { static_cast<void>(gild::detail::write_all(fd, line)); }

// Fails unless recording was asked for where it is allowed.
void check_may_record(const GoldenStore& store, const gild::SourceLocation& where) {
  // Called after the Compare case has returned, so passing this check leaves only Record.
  if (store.mode == GoldenMode::Refused) gild::fail(record_refused_message(store.record_variable), where);
}

void record(const GoldenStore& store, const std::filesystem::path& file, std::string_view content,
            const gild::SourceLocation& where) {
  const auto update = update_file(file, content);
  if (!update)
    gild::fail("Failed to record " + file.string() + ": " + gild::error_text(update.error()), where);
  // A line is shown only when the update reports the file as written.
  if (*update == FileUpdate::Written) report(store.report_fd, recorded_line(file, store.project_root));
}

}  // namespace

GoldenStore golden_store_from_environment(std::filesystem::path dir, std::string record_variable,
                                          std::filesystem::path project_root) {
  // Read before the return below moves `record_variable` away.
  const GoldenMode mode = golden_mode_from_environment(record_variable.c_str());
  return {mode, std::move(dir), STDERR_FILENO, std::move(record_variable), std::move(project_root)};
}

std::string exit_code_file_text(std::int32_t exit_code) { return std::to_string(exit_code) + "\n"; }

// Names the file relative to the project root when it lies inside, else by its path as given. With
// root /p, /p/t/a.stdout is shown as t/a.stdout; /q/a.stdout would become ../q/a.stdout, so its
// full path is shown instead.
std::string recorded_line(const std::filesystem::path& file, const std::filesystem::path& project_root) {
  const std::filesystem::path inside =
      project_root.empty() ? std::filesystem::path() : file.lexically_relative(project_root);
  // An empty result means there was no root, or no relative form, as between an absolute and a
  // relative path.
  const bool is_inside = !inside.empty() && *inside.begin() != "..";
  return "recorded " + (is_inside ? inside : file).string() + "\n";
}

std::int32_t expected_exit_code(const GoldenStore& store, const ToolOutput& output,
                                std::string_view golden_name, gild::SourceLocation where) {
  const std::filesystem::path file = golden_file(store, golden_name, ".exitcode");
  if (store.mode == GoldenMode::Compare) return read_exit_code_file(file, where);
  check_may_record(store, where);
  record(store, file, exit_code_file_text(output.exit_code), where);
  return output.exit_code;
}

std::vector<std::uint8_t> expected_stdout(const GoldenStore& store, const ToolOutput& output,
                                          std::string_view golden_name, gild::SourceLocation where) {
  const std::filesystem::path file = golden_file(store, golden_name, ".stdout");
  if (store.mode == GoldenMode::Compare) return read_output_file(file, where);
  check_may_record(store, where);
  const std::vector<std::uint8_t>& bytes = output.stdout_bytes;
  // The bytes are viewed with their length, so zero bytes in the output are recorded too.
  record(store, file, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), where);
  return bytes;
}

}  // namespace gild::support
