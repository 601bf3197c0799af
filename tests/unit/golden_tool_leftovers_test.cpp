#include "gild/support/tool_leftovers.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "adopted_processes.hpp"
#include "gild/eintr.hpp"
#include "gild/support/process.hpp"
#include "golden_scratch.hpp"

namespace {

namespace support = gild::support;
using golden_testing::AdoptOrphans;
using golden_testing::ending_signal;
using golden_testing::file_content;
using golden_testing::HangGuard;
using golden_testing::ScratchDir;

// Whether `pid` is a child of this process that has not been reaped.
bool is_unreaped_child(pid_t pid) {
  siginfo_t found{};
  return ::waitid(P_PID, static_cast<id_t>(pid), &found, WEXITED | WNOWAIT | WNOHANG) == 0 &&
         found.si_pid == pid;
}

// Descriptor 2 goes to a file while the capture lives.
class StderrCapture {
 public:
  StderrCapture() : saved_(::dup(STDERR_FILENO)) {
    const gild::detail::UniqueFd file(::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    EXPECT_TRUE(file);
    EXPECT_EQ(::dup2(file.get(), STDERR_FILENO), STDERR_FILENO);
  }
  StderrCapture(const StderrCapture&) = delete;
  StderrCapture& operator=(const StderrCapture&) = delete;
  ~StderrCapture() { restore(); }

  // What was written, once descriptor 2 is back where it was.
  std::string text() {
    restore();
    return file_content(path_);
  }

 private:
  void restore() {
    if (saved_ >= 0) ::dup2(saved_, STDERR_FILENO);
    if (saved_ >= 0) ::close(saved_);
    saved_ = -1;
  }

  ScratchDir dir_;
  std::filesystem::path path_ = dir_.path() / "stderr";
  int saved_;
};

// /bin/sh running `script`, which prints pids; the pids.
struct Tool {
  pid_t shell = 0;
  std::vector<pid_t> printed;
};

Tool run_tool(const std::string& script, support::Leftovers leftovers) {
  const support::Command command{.program = "/bin/sh",
                                 .search_path = false,
                                 .args = {"-c", "echo $$; " + script},
                                 .env = {},
                                 .leftovers = leftovers};
  const support::ToolOutput output = support::run_captured(command, "start");
  std::istringstream words(std::string(output.stdout_bytes.begin(), output.stdout_bytes.end()));
  Tool tool;
  words >> tool.shell;
  for (pid_t pid = 0; words >> pid;) tool.printed.push_back(pid);
  return tool;
}

// A sleep in the background that has written its pid and let go of the pipe.
const std::string sleeper = "echo $(sh -c 'echo $$; exec sleep 600 </dev/null >/dev/null 2>&1' &)";
const std::string stubborn_sleeper =
    "echo $(sh -c 'trap \"\" TERM; echo $$; exec sleep 600 </dev/null >/dev/null 2>&1' &)";

std::string sleeps(std::vector<pid_t> pids) {
  std::sort(pids.begin(), pids.end());
  std::string text;
  for (const pid_t pid : pids) text += (text.empty() ? "" : ", ") + std::to_string(pid) + " (sleep)";
  return text;
}

TEST(ToolLeftoversWarnings, NameEachProcessInOneLine) {
  const std::vector<support::GroupMember> members{{4242, 4240, "sleep"}, {4250, 4249, "my daemon"}};
  EXPECT_EQ(support::left_running_warning(members),
            "warning: tools of the case left processes running: 4242 (sleep), 4250 (my daemon)\n");
  EXPECT_EQ(support::ended_warning(members),
            "warning: ended processes that tools of the case left running: 4242 (sleep), 4250 (my daemon)\n");
}

// On a thread as a case's: at its end, what the tools left is named, one
// line for what is left running and one for what was ended, the groups in
// the order the tools ran; the tools are reaped then, not before.
TEST(ToolLeftovers, TheEndOfTheThreadNamesWhatIsLeftAndEndsWhatWasAskedTo) {
  const AdoptOrphans adopt;
  std::vector<Tool> tools;
  std::vector<bool> unreaped_before_the_end;
  HangGuard guard(std::chrono::seconds(60), [&] {
    for (const Tool& tool : tools)
      for (const pid_t pid : tool.printed) ::kill(pid, SIGKILL);
  });
  StderrCapture capture;
  std::thread case_thread([&] {
    tools.push_back(run_tool(sleeper + "; " + sleeper, support::Leftovers::warn));
    tools.push_back(run_tool(sleeper + "; " + stubborn_sleeper, support::Leftovers::end));
    tools.push_back(run_tool(sleeper, support::Leftovers::warn));
    for (const Tool& tool : tools) unreaped_before_the_end.push_back(is_unreaped_child(tool.shell));
  });
  case_thread.join();
  const std::string written = capture.text();

  ASSERT_EQ(tools.size(), 3u);
  EXPECT_EQ(unreaped_before_the_end, std::vector<bool>(3, true));
  std::vector<pid_t> running = tools[0].printed;
  running.push_back(tools[2].printed.at(0));
  EXPECT_EQ(written, "warning: tools of the case left processes running: " + sleeps(tools[0].printed) + ", " +
                         sleeps(tools[2].printed) + "\n" +
                         "warning: ended processes that tools of the case left running: " +
                         sleeps(tools[1].printed) + "\n");
  for (const Tool& tool : tools) EXPECT_FALSE(is_unreaped_child(tool.shell)) << tool.shell;
  ASSERT_EQ(tools[1].printed.size(), 2u);
  EXPECT_EQ(ending_signal(tools[1].printed[0]), SIGTERM);
  EXPECT_EQ(ending_signal(tools[1].printed[1]), SIGKILL);
  for (const pid_t pid : running) {
    EXPECT_EQ(::kill(pid, 0), 0) << pid << " was left running";
    ::kill(pid, SIGKILL);
    EXPECT_EQ(ending_signal(pid), SIGKILL);
  }
  EXPECT_FALSE(guard.dismiss());
}

// A tool that leaves nothing in its group, and one whose command ignores
// what it leaves, are reaped as they end and never named.
TEST(ToolLeftovers, NothingLeftOrLeftoversIgnoredIsReapedAtOnceAndSaysNothing) {
  const AdoptOrphans adopt;
  StderrCapture capture;
  const Tool nothing = run_tool("sleep 0 & wait", support::Leftovers::end);
  const Tool ignored = run_tool(sleeper, support::Leftovers::ignore);
  EXPECT_FALSE(is_unreaped_child(nothing.shell));
  EXPECT_FALSE(is_unreaped_child(ignored.shell));
  support::settle_tool_leftovers();
  EXPECT_EQ(capture.text(), "");
  ASSERT_EQ(ignored.printed.size(), 1u);
  EXPECT_EQ(::kill(ignored.printed[0], 0), 0);
  ::kill(ignored.printed[0], SIGKILL);
  EXPECT_EQ(ending_signal(ignored.printed[0]), SIGKILL);
}

// Settled early by a call, the tools are not settled again when the thread
// ends; what the forked copy of the process settles is nothing of its own.
TEST(ToolLeftovers, ACallSettlesEarlyAndAForkedCopySaysNothing) {
  const AdoptOrphans adopt;
  const Tool tool = run_tool(sleeper, support::Leftovers::end);
  ASSERT_EQ(tool.printed.size(), 1u);
  int ends[2];
  ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
  const pid_t copy = ::fork();
  ASSERT_GE(copy, 0);
  if (copy == 0) {
    ::dup2(ends[1], STDERR_FILENO);
    support::settle_tool_leftovers();
    ::_exit(::kill(tool.printed[0], 0) == 0 && !is_unreaped_child(tool.shell) ? 0 : 1);
  }
  ::close(ends[1]);
  std::string from_copy;
  char buffer[256];
  for (ssize_t count = 0; (count = ::read(ends[0], buffer, sizeof buffer)) > 0;)
    from_copy.append(buffer, static_cast<std::size_t>(count));
  ::close(ends[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(copy, &status, 0), copy);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(from_copy, "");
  EXPECT_TRUE(is_unreaped_child(tool.shell));

  StderrCapture capture;
  support::settle_tool_leftovers();
  support::settle_tool_leftovers();
  EXPECT_EQ(capture.text(),
            "warning: ended processes that tools of the case left running: " + sleeps(tool.printed) + "\n");
  EXPECT_EQ(ending_signal(tool.printed[0]), SIGTERM);
}

}  // namespace
