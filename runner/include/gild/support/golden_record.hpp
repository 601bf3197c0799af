#pragma once
// What a case compares the tool's results with. Comparing, it is what the
// golden files hold. Recording (golden_mode.hpp), it is what the tool did,
// written into the golden file first when the file holds anything else; each
// file that changes is named on a descriptor of its own, since the runner
// captures whatever a case prints.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "gild/source_location.hpp"
#include "gild/support/golden_mode.hpp"
#include "gild/support/process.hpp"

namespace gild::support {

struct GoldenStore {
  GoldenMode mode = GoldenMode::Compare;
  std::filesystem::path dir;
  // Receives one "recorded ..." line per file that changed.
  int report_fd = -1;
  // The variable that asks to record, named when recording is refused.
  std::string record_variable;
  // The "recorded" lines name files inside it relative to it; empty: as they are.
  std::filesystem::path project_root;
};

// A store for `dir` in the mode that `record_variable` and CI ask for
// (golden_mode_from_environment), naming recorded files on standard error,
// relative to `project_root` when it is given.
GoldenStore golden_store_from_environment(std::filesystem::path dir, std::string record_variable,
                                          std::filesystem::path project_root = {});

// The tool's exit status as an exit-code file holds it: decimal, then a line feed.
std::string exit_code_file_text(std::int32_t exit_code);

// "recorded <file>" and a line feed; the path relative to `project_root` when
// it lies inside it.
std::string recorded_line(const std::filesystem::path& file, const std::filesystem::path& project_root);

// Comparing: the value of "<dir>/<golden_name>.exitcode", failing as
// read_exit_code_file does. Recording: the tool's status, recorded first.
// Refused: fails with record_refused_message. A file that cannot be written
// fails with "Failed to record <path>: <system text>". Failures are raised at
// `where`.
std::int32_t expected_exit_code(const GoldenStore& store, const ToolOutput& output,
                                std::string_view golden_name,
                                gild::SourceLocation where = gild::SourceLocation::current());

// The same for "<dir>/<golden_name>.stdout" and the tool's standard output.
std::vector<std::uint8_t> expected_stdout(const GoldenStore& store, const ToolOutput& output,
                                          std::string_view golden_name,
                                          gild::SourceLocation where = gild::SourceLocation::current());

}  // namespace gild::support
