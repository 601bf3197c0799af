#pragma once
// The process groups of the isolated cases running at this moment, so that
// the end of the run's process (a signal, a fail-fast stop, an I/O error)
// takes them down with it instead of leaving them running unobserved.

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace gild {

class ChildGroups {
 public:
  // `leader` leads a group of its own, with its own pid as the group's id.
  void add(pid_t leader);
  // Call once the leader has ended, before it is reaped: a reaped pid may be
  // reused.
  void remove(pid_t leader);

  // SIGTERM to every group; after `grace`, SIGKILL to those whose leaders
  // have not ended by then.
  void terminate_all(std::chrono::milliseconds grace);

 private:
  std::mutex mutex_;
  std::condition_variable ended_;
  std::vector<pid_t> leaders_;
};

}  // namespace gild
