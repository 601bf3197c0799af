#include "gild/support/process_group.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <optional>
#include <string>
#include <system_error>

#include "gild/eintr.hpp"
#include "gild/file_io.hpp"
#include "gild/support/child_process.hpp"
#include "gild/unique_fd.hpp"

namespace gild::support {
namespace {

using Clock = std::chrono::steady_clock;

std::optional<pid_t> parse_pid(std::string_view text) {
  pid_t pid = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), pid);
  if (error != std::errc() || end != text.data() + text.size() || pid <= 0) return std::nullopt;
  return pid;
}

// /proc gives the pids of the namespace it was mounted in: a process in a
// PID namespace of its own whose /proc is still the parent's would take
// other processes for the ones it means.
bool proc_is_this_namespaces() {
  char link[32];
  const ssize_t length = ::readlink("/proc/self", link, sizeof link);
  return length > 0 && parse_pid(std::string_view(link, static_cast<std::size_t>(length))) == ::getpid();
}

// The command name, state and group from /proc/<pid>/stat: "pid (name) S ppid
// pgrp ...", the name being any 15 bytes, parentheses and blanks included.
std::optional<GroupMember> read_stat(pid_t pid) {
  const auto stat = gild::detail::read_whole_file("/proc/" + std::to_string(pid) + "/stat");
  if (!stat) return std::nullopt;
  const std::size_t open = stat->find('(');
  const std::size_t close = stat->rfind(')');
  if (open == std::string::npos || close == std::string::npos || close < open) return std::nullopt;
  // ") S ppid pgrp "
  const std::string_view rest = std::string_view(*stat).substr(close + 1);
  if (rest.size() < 4 || rest[0] != ' ' || rest[2] != ' ') return std::nullopt;
  const char state = rest[1];
  if (state == 'Z' || state == 'X' || state == 'x') return std::nullopt;
  const std::size_t ppid_end = rest.find(' ', 3);
  const std::size_t group_end = ppid_end == std::string_view::npos ? ppid_end : rest.find(' ', ppid_end + 1);
  if (group_end == std::string_view::npos) return std::nullopt;
  const std::optional<pid_t> group = parse_pid(rest.substr(ppid_end + 1, group_end - ppid_end - 1));
  if (!group) return std::nullopt;
  return GroupMember{pid, *group, stat->substr(open + 1, close - open - 1)};
}

// Milliseconds until `deadline`, rounded up so that poll never wakes early
// and spins; 0 once it has passed.
int poll_timeout(Clock::time_point deadline) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

struct Watched {
  pid_t group;
  gild::detail::UniqueFd exit_fd;
};

// Blocks until every watched process has ended or `deadline` has passed;
// those that ended are dropped.
void wait_for_ends(std::vector<Watched>& watched, Clock::time_point deadline) {
  std::vector<pollfd> polled;
  while (!watched.empty()) {
    polled.clear();
    for (const Watched& process : watched) polled.push_back({process.exit_fd.get(), POLLIN, 0});
    const int ready = gild::detail::retry_on_eintr(
        [&] { return ::poll(polled.data(), static_cast<nfds_t>(polled.size()), poll_timeout(deadline)); });
    if (ready <= 0) return;  // the grace is over, or poll cannot wait
    std::size_t kept = 0;
    for (std::size_t i = 0; i < watched.size(); ++i) {
      if (polled[i].revents == 0) watched[kept++] = std::move(watched[i]);
    }
    watched.resize(kept);
  }
}

}  // namespace

std::vector<GroupMember> live_group_members(pid_t group) {
  std::vector<GroupMember> members;
  if (group <= 0 || !proc_is_this_namespaces()) return members;
  DIR* proc = ::opendir("/proc");
  if (proc == nullptr) return members;
  while (const dirent* entry = ::readdir(proc)) {
    const std::optional<pid_t> pid = parse_pid(entry->d_name);
    // getpgid first: one system call, where reading the stat file takes three.
    if (!pid || *pid == group || ::getpgid(*pid) != group) continue;
    std::optional<GroupMember> member = read_stat(*pid);
    if (member && member->group == group) members.push_back(std::move(*member));
  }
  ::closedir(proc);
  std::sort(members.begin(), members.end(),
            [](const GroupMember& a, const GroupMember& b) { return a.pid < b.pid; });
  return members;
}

void end_groups(std::span<const pid_t> groups, std::span<const GroupMember> members,
                std::chrono::milliseconds grace) {
  std::vector<Watched> watched;
  for (const GroupMember& member : members) {
    gild::detail::UniqueFd exit_fd = open_exit_descriptor(member.pid);
    // Opened after the listing: the pid must still be a member's.
    if (exit_fd && ::getpgid(member.pid) == member.group)
      watched.push_back({member.group, std::move(exit_fd)});
  }
  for (const pid_t group : groups) ::kill(-group, SIGTERM);
  wait_for_ends(watched, Clock::now() + grace);
  bool killed = false;
  for (const pid_t group : groups) {
    // Listed again: members started during the grace count too.
    const bool still_running = !live_group_members(group).empty() ||
                               std::any_of(watched.begin(), watched.end(), [group](const Watched& process) {
                                 return process.group == group;
                               });
    if (still_running) {
      ::kill(-group, SIGKILL);
      killed = true;
    }
  }
  if (killed) wait_for_ends(watched, Clock::now() + grace);
}

std::string member_list(std::span<const GroupMember> members) {
  std::string text;
  for (const GroupMember& member : members) {
    if (!text.empty()) text += ", ";
    text += std::to_string(member.pid) + " (" + member.command_name + ")";
  }
  return text;
}

}  // namespace gild::support
