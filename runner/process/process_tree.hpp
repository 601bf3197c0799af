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

// Whose children child_processes() lists: those of every thread, or those of
// the main thread alone, which is where the kernel puts the orphans a
// subreaper takes in (the first of its threads that is not ending).
enum class ChildrenOf { every_thread, main_thread };

// The processes whose parent this process (or its main thread) is, orphans
// it took in as a subreaper included, ended ones not yet reaped too. From
// /proc/self/task/*/children, or on a kernel without those files, from the
// parent that /proc/*/stat gives of every process: then every thread's
// children, whatever `of` says (children_listed_by_thread() is false).
std::vector<pid_t> child_processes(ChildrenOf of = ChildrenOf::every_thread);

// The kernel lists each thread's children (CONFIG_PROC_CHILDREN).
bool children_listed_by_thread();

// This process has no child at all, running or ended: one system call.
bool has_no_children() noexcept;

}  // namespace gild
