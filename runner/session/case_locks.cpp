/*
 * Keeps a running count, a serial flag and the set of held names. can_start only looks; each take
 * needs one release with the same entry, or the count and names go wrong.
 */
#include "session/case_locks.hpp"

namespace gild {

bool CaseLocks::can_start(const TestEntry& entry) const {
  if (serial_running_) return false;
  if (entry.serial && running_ > 0) return false;
  for (std::string_view name : entry.resources) {
    if (held_.contains(name)) return false;
  }
  return true;
}

void CaseLocks::take(const TestEntry& entry) {
  ++running_;
  if (entry.serial) serial_running_ = true;
  for (std::string_view name : entry.resources) held_.insert(name);
}

void CaseLocks::release(const TestEntry& entry) {
  --running_;
  if (entry.serial) serial_running_ = false;
  for (std::string_view name : entry.resources) held_.erase(name);
}

}  // namespace gild
