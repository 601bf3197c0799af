/*
 * Keeps the list of running case leaders, which decides both what a sweep must spare and what a
 * shutdown signals. A leader is added once started, stays listed while its leftovers are swept,
 * and is then removed, which wakes a waiting shutdown. Locks are taken in the order sweep, starts,
 * list; the list's lock is not held while leftovers are being ended, so other cases can still be
 * removed meanwhile.
 */
#include "process/child_groups.hpp"

#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>

namespace gild {
namespace {

template <class Range>
bool holds(const Range& range, pid_t pid) {
  return std::find(range.begin(), range.end(), pid) != range.end();
}

}  // namespace

void signal_process_and_group(int pidfd, pid_t group, int signal_number) noexcept {
  // `group` must be above 1: kill() with 0 reaches the caller's own group, and with -1 every
  // process it may signal.
  if (pidfd >= 0) (void)::syscall(SYS_pidfd_send_signal, pidfd, signal_number, nullptr, 0U);
  (void)::kill(-group, signal_number);
}

ChildGroups::ChildGroups() : before_(child_processes(ChildrenOf::main_thread)) {}

std::unique_lock<std::mutex> ChildGroups::hold_starts() {
  if (children_listed_by_thread()) return {};
  return std::unique_lock(start_mutex_);
}

bool ChildGroups::add(pid_t leader, int pidfd) {
  const std::lock_guard lock(mutex_);
  if (closed_) return false;
  running_.push_back({leader, pidfd});
  return true;
}

void ChildGroups::remove(pid_t leader, bool ended) {
  const std::lock_guard lock(mutex_);
  std::erase_if(running_, [leader](const Running& each) { return each.leader == leader; });
  if (!ended) unended_.push_back(leader);
  ended_.notify_all();
}

LeftoverSweep ChildGroups::sweep_after(pid_t leader, std::chrono::milliseconds patience) {
  const std::lock_guard sweeping(sweep_mutex_);
  const std::unique_lock starts = hold_starts();
  std::vector<pid_t> leaders;
  std::vector<pid_t> kept;
  {
    const std::lock_guard lock(mutex_);
    for (const Running& each : running_) {
      if (each.leader != leader) leaders.push_back(each.leader);
    }
    kept = unended_;
  }
  LeftoverSweep sweep = end_leftover_children(
      [&](const ProcessStatus& status) {
        if (status.pid == leader || holds(leaders, status.pid) || holds(before_, status.pid) ||
            holds(kept, status.pid)) {
          return false;
        }
        // With 100 ended and 200 running, a child in group 100 or 300 is taken; one in group 200
        // is left.
        return status.group == leader || !holds(leaders, status.group);
      },
      patience, ChildrenOf::main_thread);
  if (!sweep.unended.empty()) {
    const std::lock_guard lock(mutex_);
    unended_.insert(unended_.end(), sweep.unended.begin(), sweep.unended.end());
  }
  return sweep;
}

// The caller holds mutex_, so that no entry leaves the list midway.
void ChildGroups::signal_all(int signal_number) {
  for (const Running& each : running_) signal_process_and_group(each.pidfd, each.leader, signal_number);
}

void ChildGroups::terminate_all(std::chrono::milliseconds grace, std::chrono::milliseconds kill_wait) {
  std::unique_lock lock(mutex_);
  closed_ = true;
  signal_all(SIGTERM);
  // The wait releases mutex_, so that remove() can empty the list; an already empty one returns at
  // once.
  if (ended_.wait_for(lock, grace, [this] { return running_.empty(); })) return;
  signal_all(SIGKILL);
  ended_.wait_for(lock, kill_wait, [this] { return running_.empty(); });
}

}  // namespace gild
