/*
 * Passes finished records from sending threads to a receiver in arrival order: one mutex guards
 * the queue and the released flag, and a condition variable wakes the receiver.
 */
#include "channel.hpp"

namespace gild {

bool ResultChannel::send(FinishedTest record) {
  {
    std::lock_guard lock(mutex_);
    if (receiver_released_) return false;
    records_.push_back(std::move(record));
  }
  // Notifying after the lock is gone spares the woken receiver a wait for the mutex.
  arrived_.notify_one();
  return true;
}

FinishedTest ResultChannel::receive() {
  std::unique_lock lock(mutex_);
  arrived_.wait(lock, [this] { return !records_.empty(); });
  FinishedTest record = std::move(records_.front());
  records_.pop_front();
  return record;
}

std::optional<FinishedTest> ResultChannel::receive_until(Clock::time_point deadline) {
  std::unique_lock lock(mutex_);
  // False only when the deadline passed with the queue still empty.
  if (!arrived_.wait_until(lock, deadline, [this] { return !records_.empty(); })) {
    return std::nullopt;
  }
  FinishedTest record = std::move(records_.front());
  records_.pop_front();
  return record;
}

void ResultChannel::release_receiver() {
  std::lock_guard lock(mutex_);
  receiver_released_ = true;
  records_.clear();
}

}  // namespace gild
