// The golden suite: each case runs tavik in a throw-away home and compares what
// it did with tests/golden/tavik (with GOLDEN_TAVIK_RECORD=1, records it there).
//
// The table registers every case with the position of its name in this file,
// so each "// golden_..." line must stay on the line its row gives
// (tests/cli/test_golden_layout.py checks that). Add or remove lines only in
// the blank runs between cases.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "gild/gild.hpp"
#include "gild/support/process.hpp"
#include "golden_support/tavik_golden.hpp"
#include "golden_support/tavik_home.hpp"
#include "golden_support/tool.hpp"

namespace {

using gild::support::run_captured;
using gild::support::stderr_text;
using gild::support::ToolOutput;
using gild::support::with_args;
using golden::delivery_pipeline;
using golden::golden_exit_code;
using golden::golden_stdout;
using golden::tool_command;
using SandboxHome = golden::TavikHome;

// Fails with `message` followed by the whole standard error text unless the
// text holds `marker`.
void check_marker(const std::string& errors, std::string_view marker, std::string_view message,
                  gild::SourceLocation where = gild::SourceLocation::current()) {
  if (errors.find(marker) == std::string::npos) gild::fail(std::string(message) + errors, where);
}

// The case bodies, in the order they stand below.
void list_empty();
void unknown_cmd();
void stop_nonexistent();
void cleanup_session_empty();
void session_resume_empty();
void setup();
void deliver();
void deliver_no_target();
void stop_all();

// Every row shares these values; the name's end column follows from its length.
constexpr gild::TestEntry golden_case(std::string_view name, std::uint64_t line, gild::EntryFunction run) {
  return gild::TestEntry{
      .name = name,
      .ignore = false,
      .ignore_message = std::nullopt,
      .source_path = "tests\\golden_tavik",
      .start_line = line,
      .start_col = 4,
      .end_line = line,
      .end_col = 4 + name.size(),
      .should_fail = gild::ShouldFail::No(),
      .expect_build_failure = false,
      .build_only = false,
      .test_kind = gild::TestKind::Integration,
      .run = run,
  };
}

// In byte order of the names.
constexpr std::array<gild::TestEntry, 9> golden_table{
    golden_case("golden_cleanup_session_empty", 160, gild::test<&cleanup_session_empty>()),
    golden_case("golden_deliver", 218, gild::test<&deliver>()),
    golden_case("golden_deliver_no_target", 264, gild::test<&deliver_no_target>()),
    golden_case("golden_list_empty", 88, gild::test<&list_empty>()),
    golden_case("golden_session_resume_empty", 175, gild::test<&session_resume_empty>()),
    golden_case("golden_setup", 194, gild::test<&setup>()),
    golden_case("golden_stop_all", 295, gild::test<&stop_all>()),
    golden_case("golden_stop_nonexistent", 138, gild::test<&stop_nonexistent>()),
    golden_case("golden_unknown_cmd", 112, gild::test<&unknown_cmd>()),
};




// golden_list_empty
// A fresh home has no perches: nothing on standard output, and a note saying
// so on standard error.
void list_empty() {
  const SandboxHome home;
  const ToolOutput output =
      run_captured(with_args(tool_command(home), {"list"}), "failed to run tavik.sh list");
  gild::check_eq(output.exit_code, golden_exit_code(output, "list_empty"), "exit code mismatch for list_empty");
  gild::check_eq(output.stdout_bytes, golden_stdout(output, "list_empty"));
  check_marker(stderr_text(output), "No taviks.", "list_empty stderr should contain 'No taviks.', got: ");
}













// golden_unknown_cmd
// An unknown command is named back to the user together with the usage text.
void unknown_cmd() {
  const SandboxHome home;
  const ToolOutput output =
      run_captured(with_args(tool_command(home), {"foobar"}), "failed to run tavik.sh foobar");
  gild::check_eq(output.exit_code, golden_exit_code(output, "unknown_cmd"), "exit code mismatch for unknown_cmd");
  const std::string errors = stderr_text(output);
  // The usage text is looked for only once the command is named.
  check_marker(errors, "foobar", "unknown_cmd stderr should mention 'foobar', got: ");
  check_marker(errors, "Usage:", "unknown_cmd stderr should contain 'Usage:', got: ");
}














// golden_stop_nonexistent
// Stopping a perch that was never set up still reports it stopped.
void stop_nonexistent() {
  const SandboxHome home;
  const ToolOutput output = run_captured(with_args(tool_command(home), {"stop", "nosuchid"}),
                                         "failed to run tavik.sh stop nosuchid");
  gild::check_eq(output.exit_code, golden_exit_code(output, "stop_nonexistent"),
                 "exit code mismatch for stop_nonexistent");
  check_marker(stderr_text(output), "STOPPED:nosuchid",
               "stop_nonexistent stderr should contain 'STOPPED:nosuchid', got: ");
}











// golden_cleanup_session_empty
void cleanup_session_empty() {
  const SandboxHome home;
  const ToolOutput output = run_captured(with_args(tool_command(home), {"cleanup-session"}),
                                         "failed to run tavik.sh cleanup-session");
  gild::check_eq(output.exit_code, golden_exit_code(output, "cleanup_session_empty"),
                 "exit code mismatch for cleanup_session_empty");
}







// golden_session_resume_empty
void session_resume_empty() {
  const SandboxHome home;
  const ToolOutput output = run_captured(with_args(tool_command(home), {"session-resume"}),
                                         "failed to run tavik.sh session-resume");
  gild::check_eq(output.exit_code, golden_exit_code(output, "session_resume_empty"),
                 "exit code mismatch for session_resume_empty");
}











// golden_setup
// Setting up a perch announces it and leaves its ready entry under QEV_HOME.
void setup() {
  const SandboxHome home;
  const ToolOutput output = run_captured(with_args(tool_command(home), {"setup", "testid"}),
                                         "failed to run tavik.sh setup testid");
  gild::check_eq(output.exit_code, golden_exit_code(output, "setup"), "exit code mismatch for setup");
  check_marker(stderr_text(output), "READY:testid", "setup stderr should contain 'READY:testid', got: ");
  // Any entry counts, a directory too; one the file system cannot report on does not.
  std::error_code unreadable;
  gild::check(std::filesystem::exists(home.path() / ".qev/tavikry/testid/ready", unreadable),
              "assertion failed: home.path().join(\".qev/tavikry/testid/ready\").exists()");
}











// golden_deliver
// A message piped into `deliver` reaches a perch that was set up first.
void deliver() {
  const SandboxHome home;
  // Only the perch it leaves matters: its status and output are not examined.
  run_captured(with_args(tool_command(home), {"setup", "recvr"}), "setup recvr failed");

  const ToolOutput output =
      run_captured(delivery_pipeline(home, "hello world", {"deliver", "recvr", "senderid"}),
                   "deliver failed");
  gild::check_eq(output.exit_code, golden_exit_code(output, "deliver"), "exit code mismatch for deliver");
  check_marker(stderr_text(output), "SENT:recvr", "deliver stderr should contain 'SENT:recvr', got: ");

  // Stops what the setup started. Whatever happens here, a tool that cannot
  // even be started included, the delivery has already been judged.
  try {
    run_captured(with_args(tool_command(home), {"stop", "recvr"}), "stop recvr failed");
  } catch (const gild::Failure&) {
  }
}


























// golden_deliver_no_target
// A delivery to a perch that was never set up is refused and says so.
void deliver_no_target() {
  const SandboxHome home;
  const ToolOutput output =
      run_captured(delivery_pipeline(home, "msg", {"deliver", "nosuchid", "fromid"}),
                   "deliver_no_target failed");
  gild::check_eq(output.exit_code, golden_exit_code(output, "deliver_no_target"),
                 "exit code mismatch for deliver_no_target");
  check_marker(stderr_text(output), "NO_PERCH:nosuchid",
               "deliver_no_target stderr should contain 'NO_PERCH:nosuchid', got: ");
}



















// golden_stop_all
void stop_all() {
  const SandboxHome home;
  const ToolOutput output = run_captured(with_args(tool_command(home), {"stop", "--all"}),
                                         "failed to run tavik.sh stop --all");
  gild::check_eq(output.exit_code, golden_exit_code(output, "stop_all"), "exit code mismatch for stop_all");
}

}  // namespace

int main(int argc, char** argv) { return gild::run_main(argc, argv, {.table = golden_table}); }
