#include "gild/support/process_group.hpp"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "adopted_processes.hpp"
#include "gild/eintr.hpp"
#include "gild/support/child_process.hpp"
#include "gild/support/pipe_drain.hpp"
#include "golden_scratch.hpp"

namespace {

namespace fs = std::filesystem;
using gild::support::EndedChild;
using gild::support::GroupMember;
using gild::support::live_group_members;
using golden_testing::AdoptOrphans;
using golden_testing::ending_signal;
using golden_testing::HangGuard;
using golden_testing::ScratchDir;

// `sh -c '<prefix> echo $$; exec <program> 600'` started in the background:
// once $(...) returns, it has written its pid and let go of the pipe.
std::string sleeper(const std::string& prefix = "", const std::string& program = "sleep") {
  return "$(" + prefix + "sh -c 'echo $$; exec \"$0\" 600 </dev/null >/dev/null 2>&1' " + program + " &)";
}

// A tool that has ended, unreaped, and the pids it printed.
struct EndedTool {
  EndedChild tool;
  std::vector<pid_t> printed;
};

EndedTool run_unreaped(const std::string& script) {
  auto child = gild::support::spawn_child(
      gild::support::Command{.program = "/bin/sh", .search_path = false, .args = {"-c", script}, .env = {}});
  EXPECT_TRUE(child);
  std::vector<std::uint8_t> out;
  std::vector<std::uint8_t> err;
  EXPECT_FALSE(
      gild::support::drain_pipes({child->stdout_fd(), child->stderr_fd(), child->exit_fd()}, out, err));
  EXPECT_EQ(std::string(err.begin(), err.end()), "");
  auto ended = child->wait_unreaped();
  EXPECT_TRUE(ended);
  std::istringstream words(std::string(out.begin(), out.end()));
  std::vector<pid_t> printed;
  for (pid_t pid = 0; words >> pid;) printed.push_back(pid);
  return {std::move(*ended), std::move(printed)};
}

void kill_all(const std::vector<pid_t>& pids) {
  for (const pid_t pid : pids) ::kill(pid, SIGKILL);
}

// Blocks until `pid` has ended (a zombie is enough), for a minute at most.
void wait_until_ended(pid_t pid) {
  const gild::detail::UniqueFd exit_fd = gild::support::open_exit_descriptor(pid);
  ASSERT_TRUE(exit_fd);
  pollfd polled{exit_fd.get(), POLLIN, 0};
  ASSERT_EQ(::poll(&polled, 1, 60'000), 1);
}

std::vector<GroupMember> sleeps(std::vector<pid_t> pids, pid_t group) {
  std::sort(pids.begin(), pids.end());
  std::vector<GroupMember> members;
  members.reserve(pids.size());
  for (const pid_t pid : pids) members.push_back({pid, group, "sleep"});
  return members;
}

// Two sleeps stay in the group; one left it (setsid) and one has ended but
// is not reaped (its parent, a sleep, never waits): neither is a live member,
// nor is the leader.
TEST(LiveGroupMembers, AreTheGroupsRunningProcessesButItsLeaderInPidOrder) {
  const AdoptOrphans adopt;
  EndedTool ended = run_unreaped("a=" + sleeper() + "; b=" + sleeper() + "; c=" + sleeper("setsid ") +
                                 "; z=$(sh -c 'sleep 0 </dev/null >/dev/null 2>&1 & echo $!; "
                                 "exec sleep 600 </dev/null >/dev/null 2>&1' &); echo $a $b $c $z");
  ASSERT_EQ(ended.printed.size(), 4u);
  const pid_t zombie = ended.printed[3];
  // The zombie's parent: the one sleep of the group besides a and b.
  std::vector<GroupMember> found;
  wait_until_ended(zombie);
  found = live_group_members(ended.tool.group());
  ASSERT_EQ(found.size(), 3u) << gild::support::member_list(found);
  std::vector<pid_t> expected{ended.printed[0], ended.printed[1]};
  for (const GroupMember& member : found) {
    if (member.pid != ended.printed[0] && member.pid != ended.printed[1]) expected.push_back(member.pid);
  }
  EXPECT_EQ(found, sleeps(expected, ended.tool.group()));
  for (const GroupMember& member : found) EXPECT_NE(member.pid, zombie);
  kill_all(expected);
  kill_all({ended.printed[2]});
  for (const pid_t pid : expected) EXPECT_EQ(ending_signal(pid), SIGKILL);
  EXPECT_EQ(ending_signal(ended.printed[2]), SIGKILL);
  EXPECT_EQ(ending_signal(zombie), 0);  // adopted once its parent went
}

// Parentheses and blanks in a command name, as /proc/<pid>/stat writes it.
TEST(LiveGroupMembers, ACommandNameWithParenthesesAndBlanksIsReadWhole) {
  const AdoptOrphans adopt;
  const ScratchDir dir;
  const fs::path odd = dir.path() / "a) b (c";
  fs::create_symlink("/bin/sleep", odd);
  EndedTool ended = run_unreaped("echo " + sleeper("", "'" + odd.string() + "'"));
  ASSERT_EQ(ended.printed.size(), 1u);
  EXPECT_EQ(live_group_members(ended.tool.group()),
            (std::vector<GroupMember>{{ended.printed[0], ended.tool.group(), "a) b (c"}}));
  kill_all(ended.printed);
  EXPECT_EQ(ending_signal(ended.printed[0]), SIGKILL);
}

TEST(LiveGroupMembers, NoneOnceEverythingTheToolStartedHasEnded) {
  EndedTool ended = run_unreaped("sleep 0 & wait");
  EXPECT_EQ(live_group_members(ended.tool.group()), std::vector<GroupMember>{});
  EXPECT_EQ(live_group_members(0), std::vector<GroupMember>{});
}

// SIGTERM ends one sleep; the other ignores it, and SIGKILL ends it once the
// grace is over. Both are gone when end_groups returns.
TEST(EndGroups, WhatIgnoresSigtermIsKilledAfterTheGrace) {
  const AdoptOrphans adopt;
  EndedTool ended = run_unreaped("echo " + sleeper() + " " + sleeper("trap '' TERM; "));
  ASSERT_EQ(ended.printed.size(), 2u);
  HangGuard guard(std::chrono::seconds(60), [&] { kill_all(ended.printed); });
  ASSERT_TRUE(ended.tool.holds_group());
  const pid_t group = ended.tool.group();
  const std::vector<GroupMember> members = live_group_members(group);
  ASSERT_EQ(members, sleeps(ended.printed, group));

  gild::support::end_groups(std::vector<pid_t>{group}, members, std::chrono::milliseconds(200));

  EXPECT_EQ(live_group_members(group), std::vector<GroupMember>{});
  EXPECT_FALSE(guard.dismiss());
  EXPECT_EQ(ending_signal(ended.printed[0]), SIGTERM);
  EXPECT_EQ(ending_signal(ended.printed[1]), SIGKILL);
}

TEST(MemberList, NamesEachByPidAndCommandName) {
  EXPECT_EQ(gild::support::member_list(std::vector<GroupMember>{}), "");
  EXPECT_EQ(gild::support::member_list(std::vector<GroupMember>{{4242, 7, "sleep"}, {4243, 7, "a) b"}}),
            "4242 (sleep), 4243 (a) b)");
}

// Reaped by something else in the process, the tool no longer holds its
// group's id, which may then be another's.
TEST(EndedChild, NoLongerHoldsTheGroupOnceSomethingElseReapedIt) {
  EndedTool ended = run_unreaped("exit 3");
  EXPECT_EQ(ended.tool.status(), 3);
  EXPECT_TRUE(ended.tool.holds_group());
  ASSERT_EQ(::waitpid(ended.tool.group(), nullptr, 0), ended.tool.group());
  EXPECT_FALSE(ended.tool.holds_group());
}

}  // namespace
