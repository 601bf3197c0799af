/*
 * Connects the general golden file support to this project's directory and record variable. The
 * overloads that take only a name read the recorded file directly. Those that also take the tool's
 * output go through a store built from the environment on each call, so the mode is worked out
 * anew every time.
 */
#include "golden_support/tavik_golden.hpp"

#include <string>

#include "gild/support/golden_files.hpp"
#include "gild/support/golden_record.hpp"
#include "golden_support/paths.hpp"

namespace golden {
namespace {

std::filesystem::path golden_file(std::string_view golden_name, std::string_view extension) {
  // The extension is appended as text, not set with replace_extension, so a dot in the name
  // survives: "a.b" with ".stdout" gives "a.b.stdout".
  return golden_dir() / (std::string(golden_name) + std::string(extension));
}

gild::support::GoldenStore store_from_environment() {
  return gild::support::golden_store_from_environment(golden_dir(), record_variable, project_root());
}

}  // namespace

std::filesystem::path golden_dir() { return project_root() / "tests/golden/tavik"; }

std::int32_t golden_exit_code(std::string_view golden_name, gild::SourceLocation where) {
  return gild::support::read_exit_code_file(golden_file(golden_name, ".exitcode"), where);
}

std::vector<std::uint8_t> golden_stdout(std::string_view golden_name, gild::SourceLocation where) {
  return gild::support::read_output_file(golden_file(golden_name, ".stdout"), where);
}

std::int32_t golden_exit_code(const gild::support::ToolOutput& output, std::string_view golden_name,
                              gild::SourceLocation where) {
  return gild::support::expected_exit_code(store_from_environment(), output, golden_name, where);
}

std::vector<std::uint8_t> golden_stdout(const gild::support::ToolOutput& output, std::string_view golden_name,
                                        gild::SourceLocation where) {
  return gild::support::expected_stdout(store_from_environment(), output, golden_name, where);
}

}  // namespace golden
