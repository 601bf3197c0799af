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
//   TOOL_LEFTOVERS_OUTSIDE     a directory outside the home, holding what the
//                              home's d holds (f0..f2999, e/g0..e/g99), for
//                              swaps_home_directory_during_removal; the case
//                              does nothing without it
//   TOOL_LEFTOVERS_PIDS        the file to which the tools append the pids
//                              of what they leave behind, a line "<what>
//                              <pid>..." each (and the swapper "swapped" or
//                              "missed" once it has tried); the cases that
//                              leave processes do nothing without it
//
// Started with TOOL_LEFTOVERS_ROLE set, the executable is a tool instead:
//   swapper DIR LINK PIDS      leaves a process in a session of its own that
//                              swaps DIR and LINK (renameat2, RENAME_EXCHANGE)
//                              as soon as an entry of DIR is removed, then ends

#include <fcntl.h>
#include <poll.h>
#include <stdio.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "gild/file_io.hpp"
#include "gild/gild.hpp"
#include "gild/start_environment.hpp"
#include "gild/support/golden_record.hpp"
#include "gild/support/process.hpp"
#include "gild/support/sandbox.hpp"

namespace {

namespace fs = std::filesystem;
namespace support = gild::support;

void append_line(const char* path, std::string_view line) {
  const int fd = ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0) return;
  static_cast<void>(gild::detail::write_all(fd, std::string(line) + "\n"));
  ::close(fd);
}

// The swapper tool. The watch is in place before the tool ends, so the case
// goes on only once the swap is armed; the process that swaps has no
// descriptor of the tool's pipes, and leaves the group, so the case waits for
// it in no way. It gives up after a minute.
int swapper(int argc, char** argv) {
  if (argc != 4) return 2;
  const int watch = ::inotify_init1(IN_CLOEXEC);
  if (watch < 0 || ::inotify_add_watch(watch, argv[1], IN_DELETE) < 0) return 1;
  const pid_t child = ::fork();
  if (child != 0) return child > 0 ? 0 : 1;
  ::setsid();
  const int null = ::open("/dev/null", O_RDWR);
  for (const int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) ::dup2(null, fd);
  append_line(argv[3], "swapper " + std::to_string(::getpid()));
  pollfd polled{watch, POLLIN, 0};
  if (::poll(&polled, 1, 60'000) == 1) {
    const bool swapped = ::renameat2(AT_FDCWD, argv[1], AT_FDCWD, argv[2], RENAME_EXCHANGE) == 0;
    append_line(argv[3], swapped ? "swapped" : "missed");
  }
  ::_exit(0);
}

std::string own_executable() {
  std::error_code error;
  const fs::path path = fs::read_symlink("/proc/self/exe", error);
  gild::check(!error, "cannot read /proc/self/exe");
  return path.string();
}

// Enough files that two processes recording at once overlap many times.
constexpr int golden_files_recorded = 300;

// A tool that leaves behind, with its output elsewhere so that the case
// does not wait for them: `script` runs in /bin/sh with the pid file as $0.
// $(...) returns once the process it starts has written its pid and let go
// of the pipe, as it goes into `sleep 600`.
void run_tool(const std::string& script, support::Leftovers leftovers) {
  const std::optional<std::string> pids = gild::detail::start_environment_value("TOOL_LEFTOVERS_PIDS");
  const support::Command tool{.program = "/bin/sh",
                              .search_path = false,
                              .args = {"-c", script, pids.value_or("/dev/null")},
                              .env = {},
                              .leftovers = leftovers};
  const support::ToolOutput output = support::run_captured(tool, "cannot start /bin/sh");
  gild::check_eq(support::stderr_text(output), "");
  gild::check_eq(output.exit_code, 0);
}

// Starts `sh -c '<prefix> echo $$; exec sleep 600'` in the background, its
// output elsewhere once it has written its pid.
std::string sleeper(std::string_view prefix = "") {
  return "sh -c '" + std::string(prefix) + "echo $$; exec sleep 600 </dev/null >/dev/null 2>&1'";
}

bool has_pid_file() { return gild::detail::start_environment_value("TOOL_LEFTOVERS_PIDS").has_value(); }

// Two tools, each leaving a sleep in its group; the first also one that left
// the group (setsid) before the tool ended.
GILD_TEST(leaves_processes) {
  if (!has_pid_file()) return;
  run_tool("in_group=$(" + sleeper() + " &); escaped=$(setsid " + sleeper() +
               " &); echo \"in-group $in_group\" >>\"$0\"; echo \"escaped $escaped\" >>\"$0\"",
           support::Leftovers::warn);
  run_tool("in_group=$(" + sleeper() + " &); echo \"in-group $in_group\" >>\"$0\"", support::Leftovers::warn);
}

// A tool asked to have what it leaves ended: a sleep that SIGTERM ends, and
// one that ignores SIGTERM, which SIGKILL ends after the grace.
GILD_TEST(ends_processes) {
  if (!has_pid_file()) return;
  run_tool("term=$(" + sleeper() + " &); stubborn=$(" + sleeper("trap \"\" TERM; ") +
               " &); echo \"ended $term $stubborn\" >>\"$0\"",
           support::Leftovers::end);
}

// What the golden suite does: what the tool leaves is neither named nor ended.
GILD_TEST(ignores_leftovers) {
  if (!has_pid_file()) return;
  run_tool("in_group=$(" + sleeper() + " &); echo \"ignored $in_group\" >>\"$0\"",
           support::Leftovers::ignore);
}

// A background process that ends before the tool does leaves nothing.
GILD_TEST(leaves_nothing) { run_tool("sleep 0 & wait", support::Leftovers::warn); }

// Records each "<tag>-<n>" file pair as a tool that printed "<tag>-<n>" and
// exited with n would have them.
GILD_TEST(records_golden_files) {
  const std::optional<std::string> dir = gild::detail::start_environment_value("TOOL_LEFTOVERS_GOLDEN_DIR");
  if (!dir) return;
  const std::string tag = gild::detail::start_environment_value("TOOL_LEFTOVERS_TAG").value_or("tag");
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

// A process that the tool left behind swaps the home's d for a link to the
// outside directory while the home is removed at the end of the case.
GILD_TEST(swaps_home_directory_during_removal) {
  const std::optional<std::string> outside = gild::detail::start_environment_value("TOOL_LEFTOVERS_OUTSIDE");
  if (!outside) return;
  const std::string pids = gild::detail::start_environment_value("TOOL_LEFTOVERS_PIDS").value_or("/dev/null");
  const support::SandboxHome home;
  for (int i = 0; i < 3000; ++i) home.write_file("d/f" + std::to_string(i), "data");
  for (int i = 0; i < 100; ++i) home.write_file("d/e/g" + std::to_string(i), "data");
  // Beside the home, on its file system, as the exchange needs.
  const fs::path link = home.path().string() + ".link";
  fs::create_directory_symlink(*outside, link);
  const support::Command swapper{.program = own_executable(),
                                 .search_path = false,
                                 .args = {(home.path() / "d").string(), link.string(), pids},
                                 .env = {{"TOOL_LEFTOVERS_ROLE", "swapper"}}};
  const support::ToolOutput output = support::run_captured(swapper, "cannot start the swapper");
  gild::check_eq(support::stderr_text(output), "");
  gild::check_eq(output.exit_code, 0);
}

constexpr auto tool_leftovers_table =
    gild::table(ends_processes, ignores_leftovers, leaves_nothing, leaves_processes, records_golden_files,
                swaps_home_directory_during_removal);

}  // namespace

int main(int argc, char** argv) {
  const char* role = std::getenv("TOOL_LEFTOVERS_ROLE");
  if (role != nullptr && std::string_view(role) == "swapper") return swapper(argc, argv);
  return gild::run_main(argc, argv, {.table = tool_leftovers_table});
}
