#include "gild/support/sandbox.hpp"

#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <system_error>

#include "gild/checks.hpp"
#include "gild/error.hpp"
#include "gild/file_io.hpp"
#include "gild/run_stderr.hpp"
#include "gild/start_environment.hpp"
#include "gild/support/closed_descriptors.hpp"
#include "gild/support/remove_tree.hpp"

namespace gild::support {
namespace {

[[noreturn]] void fail_creating(const std::filesystem::path& path, const std::error_code& error,
                                const gild::SourceLocation& where) {
  gild::fail_unexpected(path.string() + ": " + gild::describe_error(error), where);
}

// mkdtemp draws the six characters from the kernel's random bytes and tries
// again on a clash with another case; a generator of our own would have to be
// seeded on every case's new thread.
std::filesystem::path make_unique_directory(const gild::SourceLocation& where) {
  std::string name = (temp_directory() / ".tmpXXXXXX").string();
  if (::mkdtemp(name.data()) == nullptr) fail_creating(name, gild::last_system_error(), where);
  return name;
}

// To the run's standard error: while a case runs, the standard streams may be
// captured into its output, and a home left behind concerns the whole run.
void warn_left_behind(const std::filesystem::path& path, const std::error_code& error) {
  const std::string warning =
      "warning: could not remove sandbox home " + path.string() + ": " + gild::describe_error(error) + "\n";
  gild::write_to_run_stderr(warning);
}

// At the end of the case that made the home. Other cases at work may hold the
// descriptors the removal needs; they close them when their tools end.
void remove_home_of_case(const std::filesystem::path& path) {
  const std::error_code error = retry_while_out_of_descriptors(
      [&path] { return remove_tree(path); }, std::chrono::steady_clock::now() + home_removal_descriptor_wait);
  note_descriptors_closed();
  if (error) warn_left_behind(path, error);
}

// As the process ends under the case: the cases that hold descriptors may
// never close them now, so no waiting.
void remove_home_at_exit(const std::filesystem::path& path) {
  if (const std::error_code error = remove_tree(path)) warn_left_behind(path, error);
}

}  // namespace

std::filesystem::path temp_directory() {
  const std::optional<std::string> tmpdir = gild::detail::start_environment_value("TMPDIR");
  std::filesystem::path directory = (tmpdir && !tmpdir->empty()) ? *tmpdir : "/tmp";
  std::error_code ignored;  // a relative path that cannot be made absolute fails at mkdir
  std::filesystem::path absolute = std::filesystem::absolute(directory, ignored);
  return absolute.empty() ? directory : absolute;
}

SandboxHome::OwnedDirectory::~OwnedDirectory() { remove_home_of_case(path_); }

SandboxHome::SandboxHome(gild::SourceLocation where) : directory_(make_unique_directory(where)) {
  removal_at_exit_ = gild::register_cleanup([path = directory_.path()] { remove_home_at_exit(path); });
}

void SandboxHome::write_file(const std::filesystem::path& relative, std::string_view content,
                             gild::SourceLocation where) const {
  const std::filesystem::path file = path() / relative;
  std::error_code error;
  std::filesystem::create_directories(file.parent_path(), error);
  if (error) fail_creating(file.parent_path(), error, where);
  error = gild::detail::write_whole_file(file, content);
  if (error) fail_creating(file, error, where);
}

}  // namespace gild::support
