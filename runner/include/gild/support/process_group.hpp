#pragma once
// The processes of a process group, found through /proc, and ending a whole
// group: what the support tier does about what a tool left running.

#include <sys/types.h>

#include <chrono>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace gild::support {

struct GroupMember {
  pid_t pid = 0;
  pid_t group = 0;
  std::string command_name;  // as /proc/<pid>/stat gives it: 15 bytes at most
  bool operator==(const GroupMember&) const = default;
};

// How long the processes of a group that is being ended get between SIGTERM
// and SIGKILL, and after SIGKILL.
inline constexpr std::chrono::milliseconds group_end_grace{1000};

// The processes in `group` that have not ended (zombies left out), the
// group's leader aside, in pid order. None when /proc cannot be read, or is
// not that of this process's PID namespace, whose pids it would give.
std::vector<GroupMember> live_group_members(pid_t group);

// Ends each of the groups: SIGTERM to the group; then, once each of
// `members` (the groups' live members, as live_group_members gave them) has
// ended or `grace` is over, SIGKILL to each group that still has a live
// member, and waits until those have ended, for `grace` at most. Waits block
// on the members' exit descriptors; processes whose descriptor cannot be
// opened are not waited for. The caller must hold each group's id, by
// keeping its leader unreaped (EndedChild), for the signals to reach no
// other group.
void end_groups(std::span<const pid_t> groups, std::span<const GroupMember> members,
                std::chrono::milliseconds grace = group_end_grace);

// "4242 (sleep), 4243 (sh)": each member's pid and command name.
std::string member_list(std::span<const GroupMember> members);

}  // namespace gild::support
