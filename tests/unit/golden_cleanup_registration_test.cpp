#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>

#include "adopted_processes.hpp"
#include "gild/cleanup.hpp"
#include "gild/eintr.hpp"
#include "gild/support/process.hpp"
#include "gild/support/sandbox.hpp"
#include "gild/support/tool_leftovers.hpp"
#include "golden_scratch.hpp"

namespace {

namespace fs = std::filesystem;
using gild::support::Command;
using gild::support::run_captured;
using golden_testing::AdoptOrphans;
using golden_testing::ending_signal;
using golden_testing::EnvOverride;
using golden_testing::HangGuard;
using golden_testing::ScratchDir;

Command shell(std::string script, std::string argument,
              gild::support::Leftovers leftovers = gild::support::Leftovers::warn) {
  return Command{.program = "/bin/sh",
                 .search_path = false,
                 .args = {"-c", std::move(script), std::move(argument)},
                 .env = {},
                 .leftovers = leftovers};
}

// The state letter of a process (R, S, Z, ...), or '?' when it is gone.
char process_state(pid_t pid) {
  std::ifstream stat_file("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat_file, line)) return '?';
  const std::size_t end_of_name = line.rfind(')');
  return end_of_name + 2 < line.size() ? line[end_of_name + 2] : '?';
}

class Registrations : public ::testing::Test {
 protected:
  ScratchDir temp;
  EnvOverride tmpdir{"TMPDIR", temp.path().string()};
  ScratchDir gates;
  AdoptOrphans adopt;
};

// What the runner does when the process ends under a running case: the home
// goes, and the tool with everything it started, while the case still waits.
TEST_F(Registrations, RunCleanupsRemovesALiveHomeAndKillsTheToolsWholeGroup) {
  const fs::path fifo = gates.path() / "pids";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const gild::support::SandboxHome home;
  fs::create_directories(home.path() / ".qev/tavikry/x");
  auto running = std::async(std::launch::async, [&] {
    return run_captured(shell(R"(sleep 600 & echo "$$ $!" >"$0"; wait)", fifo.string()), "start");
  });
  pid_t tool = 0;
  pid_t background = 0;
  std::ifstream(fifo) >> tool >> background;  // waits until the shell has started both
  ASSERT_GT(background, 0);
  // Should the clean-up miss them, the guard ends both with another signal.
  HangGuard guard(std::chrono::seconds(60), [&] {
    ::kill(tool, SIGTERM);
    ::kill(background, SIGTERM);
  });

  gild::run_cleanups();
  const gild::support::ToolOutput output = running.get();

  EXPECT_EQ(output.exit_code, -1);
  EXPECT_EQ(ending_signal(background), SIGKILL);
  EXPECT_FALSE(guard.dismiss());
  EXPECT_EQ(::kill(-tool, 0), -1);
  EXPECT_EQ(errno, ESRCH);
  EXPECT_FALSE(fs::exists(home.path()));
}

// Once the tool has been reaped its group is no clean-up's business (its id
// may belong to another process by then), and a home that was removed by its
// owner is not removed again. A tool whose command ignores what it leaves,
// as the golden suite's do, is reaped as soon as it has ended.
TEST_F(Registrations, WhatEndedNormallyIsUnregistered) {
  const fs::path pid_file = gates.path() / "background";
  fs::path old_home;
  {
    const gild::support::SandboxHome home;
    old_home = home.path();
    // The background process keeps the pipes open: the run ends by the grace.
    HangGuard guard(std::chrono::seconds(60), [&] {
      pid_t background = 0;
      std::ifstream(pid_file) >> background;
      if (background > 0) ::kill(background, SIGTERM);
    });
    const gild::support::ToolOutput output =
        run_captured(shell(R"(sleep 600 & echo "$!" >"$0"; echo done)", pid_file.string(),
                           gild::support::Leftovers::ignore),
                     "start");
    EXPECT_FALSE(guard.dismiss());
    EXPECT_EQ(output.exit_code, 0);
    EXPECT_EQ(std::string(output.stdout_bytes.begin(), output.stdout_bytes.end()), "done\n");
  }
  pid_t background = 0;
  std::ifstream(pid_file) >> background;
  ASSERT_GT(background, 0);
  fs::create_directory(old_home);

  gild::run_cleanups();

  EXPECT_TRUE(fs::exists(old_home));
  const char state = process_state(background);
  ::kill(background, SIGKILL);
  EXPECT_EQ(ending_signal(background), SIGKILL);
  EXPECT_TRUE(state == 'S' || state == 'R') << state;
}

// A tool that left something in its group stays unreaped until the end of
// the case, and its group the clean-ups' business: a process that ends under
// the case ends what the tool left too.
TEST_F(Registrations, WhatAToolLeftRunningIsKilledByTheCleanUpsUntilTheCaseEnds) {
  const fs::path pid_file = gates.path() / "background";
  const gild::support::ToolOutput output = run_captured(
      shell(R"(sleep 600 </dev/null >/dev/null 2>&1 & echo "$!" >"$0")", pid_file.string()), "start");
  EXPECT_EQ(output.exit_code, 0);
  pid_t background = 0;
  std::ifstream(pid_file) >> background;
  ASSERT_GT(background, 0);
  HangGuard guard(std::chrono::seconds(60), [&] { ::kill(background, SIGTERM); });

  gild::run_cleanups();

  EXPECT_EQ(ending_signal(background), SIGKILL);
  EXPECT_FALSE(guard.dismiss());
  gild::support::settle_tool_leftovers();  // nothing left to name: it says nothing
}

}  // namespace
