// Tool leftovers: a suite whose cases start tools through the support tier
// that leave something behind -- processes still running in their group, a
// process still at work in the sandbox home as it is removed -- or that
// record golden files from two processes into one folder, so that the
// black-box tests can show what a case is told and what the support tier
// does about it.
//
// Environment:
//   TOOL_LEFTOVERS_GOLDEN_DIR  the folder records_golden_files records into;
//                              the case does nothing without it
//   TOOL_LEFTOVERS_TAG         what the names of its files start with

#include <optional>
#include <string>

#include "gild/gild.hpp"
#include "gild/start_environment.hpp"
#include "gild/support/golden_record.hpp"
#include "gild/support/process.hpp"

namespace {

namespace support = gild::support;

// Enough files that two processes recording at once overlap many times.
constexpr int golden_files_recorded = 300;

// Records each "<tag>-<n>" file pair as a tool that printed "<tag>-<n>" and
// exited with n would have them.
GILD_TEST(records_golden_files) {
  const std::optional<std::string> dir = gild::start_environment_value("TOOL_LEFTOVERS_GOLDEN_DIR");
  if (!dir) return;
  const std::string tag = gild::start_environment_value("TOOL_LEFTOVERS_TAG").value_or("tag");
  const support::GoldenStore store{.mode = support::GoldenMode::Record,
                                   .dir = *dir,
                                   .report_fd = -1,
                                   .record_variable = {},
                                   .project_root = {}};
  for (int i = 0; i < golden_files_recorded; ++i) {
    const std::string name = tag + "-" + std::to_string(i);
    const std::string printed = name + "\n";
    const support::ToolOutput output{
        .exit_code = i, .stdout_bytes = {printed.begin(), printed.end()}, .stderr_bytes = {}};
    gild::check_eq(support::expected_exit_code(store, output, name), i);
    gild::check_eq(support::expected_stdout(store, output, name), output.stdout_bytes);
  }
}

constexpr auto tool_leftovers_table = gild::table(records_golden_files);

}  // namespace

int main(int argc, char** argv) { return gild::run_main(tool_leftovers_table, argc, argv); }
