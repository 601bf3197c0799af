#pragma once
// What /proc tells of this process's children and of any one process: where
// the runner finds what a case's process left running when it ended.

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace gild {

struct ProcessStatus {
  pid_t pid = 0;
  pid_t parent = 0;
  pid_t group = 0;
  char state = '?';  // as /proc/<pid>/stat gives it: R, S, D, T, Z, ...
  std::string name;  // the command name, at most 15 bytes of any kind

  bool ended() const noexcept { return state == 'Z' || state == 'X'; }
};

// None when the process is gone (or /proc cannot be read).
std::optional<ProcessStatus> process_status(pid_t pid);

// The processes whose parent this process is: the children of each of its
// threads, orphans it took in as a subreaper included, ended ones not yet
// reaped too. From /proc/self/task/*/children, or on a kernel without those
// files, from the parent that /proc/*/stat gives of every process.
std::vector<pid_t> child_processes();

}  // namespace gild
