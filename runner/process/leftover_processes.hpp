#pragma once
// Ending what a case's process left running. A process that is the
// subreaper of its descendants (PR_SET_CHILD_SUBREAPER) inherits each orphan
// among them, so that everything they started stays below it until it
// ends: its leftovers are its children, and as each one ends, that one's
// children come to it in turn.

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "process/process_tree.hpp"

namespace gild {

// Makes the calling process the subreaper of its descendants.
void become_subreaper() noexcept;

// Makes the calling process a subreaper while it lives, then puts back what
// was there before.
class SubreaperScope {
 public:
  SubreaperScope() noexcept;
  SubreaperScope(const SubreaperScope&) = delete;
  SubreaperScope& operator=(const SubreaperScope&) = delete;
  ~SubreaperScope();

 private:
  int previous_ = 0;
};

struct EndedProcess {
  pid_t pid = 0;
  std::string name;
};

struct LeftoverSweep {
  std::vector<EndedProcess> ended;  // those that were running, in the order ended
  std::vector<pid_t> unended;       // killed but not ended within the patience: not reaped
};

// Kills (SIGKILL) the children of this process (as `of` lists them) that
// `is_leftover` takes and reaps them, then takes what they leave to this
// process the same way, until none is left or a fixed number of rounds has
// passed. Children that had ended already are reaped without being named.
// The waits for the killed take `patience` at most in all: what has not ended
// by then stays unreaped and is given back in `unended`. The caller makes
// sure no other thread reaps or starts children that `is_leftover` would take
// while this runs. A process without children pays one system call.
LeftoverSweep end_leftover_children(const std::function<bool(const ProcessStatus&)>& is_leftover,
                                    std::chrono::milliseconds patience,
                                    ChildrenOf of = ChildrenOf::every_thread);

// "4242 (sleep), 4243 (sh)", in the order of their pids; bytes of a name
// below 0x20 and 0x7f written as \xNN.
std::string ended_processes_text(std::span<const EndedProcess> ended);

}  // namespace gild
