#pragma once
// The processes of the isolated cases running at this moment, and what they
// leave behind. The run's process is the subreaper of its descendants while
// this lives, so that what a case's process leaves when it crashes or is
// killed comes to the run, which ends it (sweep_after) instead of letting it
// run on unobserved; and the end of the run's process (a signal, a
// fail-fast stop, an I/O error) takes the running cases down with it.
//
// Each case's process is reached through its pidfd as well as through its
// group: a process that moves out of the group it was started in is still
// signalled, and a reused pid never is.

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "process/leftover_processes.hpp"

namespace gild {

class ChildGroups {
 public:
  ChildGroups();
  ChildGroups(const ChildGroups&) = delete;
  ChildGroups& operator=(const ChildGroups&) = delete;
  ~ChildGroups() = default;

  // Held while a case's process is started and added, and by sweep_after,
  // where the kernel does not list children by thread: a process just
  // started is never taken for what another case left. Where it does, the
  // sweep reads the main thread's children alone, where orphans go and no
  // case's process is (each is its waiting thread's child), and this holds
  // nothing.
  [[nodiscard]] std::unique_lock<std::mutex> hold_starts();

  // `leader` leads a group of its own, with its own pid as the group's id;
  // `pidfd` refers to it until remove(). False once terminate_all has begun:
  // the caller then ends the process itself.
  bool add(pid_t leader, int pidfd);
  // Call once the leader has ended and its leftovers are swept, before it is
  // reaped: a reaped pid may be reused. `ended` false: it did not end even
  // after SIGKILL, and no sweep takes it for a leftover.
  void remove(pid_t leader, bool ended = true);

  // Ends what the ended (not yet reaped) `leader` left running among this
  // process's children, with what those leave in turn; the processes of the
  // other running cases, and children the run's process had before the
  // first case, stay. A leftover in the group of another running case is
  // left to that case. One sweep at a time: a sweep reaps what it kills, and
  // a pid reaped by one must never be killed by another; and the rounds of
  // one take what its case left, each process coming in as its parent ends,
  // before the next sweep looks. A leftover that has left its case's group
  // and is orphaned by that case's crash as another case ends may still be
  // named under the other case.
  LeftoverSweep sweep_after(pid_t leader, std::chrono::milliseconds patience);

  // SIGTERM to every case's process and group; after `grace`, SIGKILL to
  // those not removed by then; then waits up to `kill_wait` for those to be
  // removed too. No case's process is added afterwards.
  void terminate_all(std::chrono::milliseconds grace, std::chrono::milliseconds kill_wait);

 private:
  struct Running {
    pid_t leader = 0;
    int pidfd = -1;
  };

  void signal_all(int signal_number);

  SubreaperScope subreaper_;
  std::mutex start_mutex_;
  std::mutex sweep_mutex_;
  std::mutex mutex_;
  std::condition_variable ended_;
  std::vector<Running> running_;
  std::vector<pid_t> before_;   // children from before the first case: not any case's
  std::vector<pid_t> unended_;  // survived SIGKILL: never swept
  bool closed_ = false;
};

// Sends `signal_number` to the process that `pidfd` refers to and to the
// process group `group`.
void signal_process_and_group(int pidfd, pid_t group, int signal_number) noexcept;

}  // namespace gild
