// Ending what a process left running: children of any state, and what they
// leave to a subreaper in turn, are killed, reaped and named; what the filter
// leaves out stays.

#include "process/leftover_processes.hpp"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "process/process_tree.hpp"

namespace {

using namespace std::chrono_literals;

[[noreturn]] void stay(const char* name) {
  (void)::prctl(PR_SET_NAME, name, 0, 0, 0);
  ::signal(SIGTERM, SIG_IGN);
  for (;;) ::pause();
}

// Forks a child that names itself and stays; returns once it has its name.
pid_t start_child(const char* name) {
  int ready[2];
  EXPECT_EQ(::pipe(ready), 0);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(ready[0]);
    (void)::prctl(PR_SET_NAME, name, 0, 0, 0);
    (void)!::write(ready[1], "r", 1);
    stay(name);
  }
  ::close(ready[1]);
  char byte = 0;
  EXPECT_EQ(::read(ready[0], &byte, 1), 1);
  ::close(ready[0]);
  return pid;
}

bool is_child(pid_t pid) {
  const std::vector<pid_t> children = gild::child_processes();
  return std::find(children.begin(), children.end(), pid) != children.end();
}

TEST(ProcessTree, ReadsItsOwnStatusAndItsChildren) {
  const std::optional<gild::ProcessStatus> self = gild::process_status(::getpid());
  ASSERT_TRUE(self);
  EXPECT_EQ(self->parent, ::getppid());
  EXPECT_EQ(self->group, ::getpgrp());
  EXPECT_EQ(self->state, 'R');
  EXPECT_FALSE(gild::process_status(0));

  const pid_t child = start_child("odd) name (x");
  EXPECT_TRUE(is_child(child));
  const std::optional<gild::ProcessStatus> status = gild::process_status(child);
  ASSERT_TRUE(status);
  EXPECT_EQ(status->name, "odd) name (x");
  EXPECT_EQ(status->parent, ::getpid());
  ::kill(child, SIGKILL);
  int wait_status = 0;
  ASSERT_EQ(::waitpid(child, &wait_status, 0), child);
  EXPECT_FALSE(is_child(child));
}

TEST(LeftoverProcesses, EndsAndNamesWhatRunsAndWhatComesToItThenReapsTheEnded) {
  const gild::SubreaperScope subreaper;
  const pid_t first = start_child("first");
  // A child that starts a grandchild and ends: the grandchild comes to this
  // process only as its parent is killed.
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t parent = ::fork();
  if (parent == 0) {
    (void)::prctl(PR_SET_NAME, "parent", 0, 0, 0);
    if (::fork() == 0) {
      (void)::prctl(PR_SET_NAME, "grandchild", 0, 0, 0);
      (void)!::write(ready[1], "r", 1);
      stay("grandchild");
    }
    stay("parent");
  }
  ::close(ready[1]);
  char byte = 0;
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  ::close(ready[0]);
  // Ended by itself: reaped, not named.
  const pid_t ended = ::fork();
  if (ended == 0) ::_exit(0);
  siginfo_t info{};
  ASSERT_EQ(::waitid(P_PID, static_cast<id_t>(ended), &info, WEXITED | WNOWAIT), 0);
  const pid_t kept = start_child("kept");

  const gild::LeftoverSweep sweep = gild::end_leftover_children(
      [kept](const gild::ProcessStatus& status) { return status.pid != kept; }, 10s);
  EXPECT_TRUE(sweep.unended.empty());
  std::vector<std::pair<pid_t, std::string>> named;
  for (const gild::EndedProcess& each : sweep.ended) named.emplace_back(each.pid, each.name);
  // The children in one round, the grandchild in the next.
  ASSERT_EQ(named.size(), 3U);
  std::sort(named.begin(), named.begin() + 2);
  EXPECT_EQ(named[0], std::pair(first, std::string("first")));
  EXPECT_EQ(named[1], std::pair(parent, std::string("parent")));
  EXPECT_EQ(named[2].second, "grandchild");
  EXPECT_FALSE(gild::process_status(named[2].first));
  EXPECT_EQ(gild::child_processes(), std::vector<pid_t>{kept});

  ::kill(kept, SIGKILL);
  int wait_status = 0;
  ASSERT_EQ(::waitpid(kept, &wait_status, 0), kept);
}

TEST(LeftoverProcesses, TextNamesEachWithItsPidInTheOrderOfThePids) {
  const std::vector<gild::EndedProcess> ended = {{4242, "sleep"}, {7, "tab\there\x7f"}, {300, "sh"}};
  EXPECT_EQ(gild::ended_processes_text(ended), "7 (tab\\x09here\\x7f), 300 (sh), 4242 (sleep)");
  EXPECT_EQ(gild::ended_processes_text({}), "");
}

}  // namespace
