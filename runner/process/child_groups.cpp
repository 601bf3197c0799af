#include "process/child_groups.hpp"

#include <signal.h>

#include <algorithm>

namespace gild {

void ChildGroups::add(pid_t leader) {
  const std::lock_guard lock(mutex_);
  leaders_.push_back(leader);
}

void ChildGroups::remove(pid_t leader) {
  const std::lock_guard lock(mutex_);
  leaders_.erase(std::remove(leaders_.begin(), leaders_.end(), leader), leaders_.end());
  ended_.notify_all();
}

void ChildGroups::terminate_all(std::chrono::milliseconds grace) {
  std::unique_lock lock(mutex_);
  for (const pid_t leader : leaders_) ::kill(-leader, SIGTERM);
  ended_.wait_for(lock, grace, [this] { return leaders_.empty(); });
  for (const pid_t leader : leaders_) ::kill(-leader, SIGKILL);
}

}  // namespace gild
