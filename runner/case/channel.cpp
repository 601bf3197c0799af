/*
 * Hands finished records from worker threads to the execution loop through a linked queue guarded
 * by one mutex. Senders append at the tail and wake a waiter, and the receiver takes from the
 * head. Releasing the receiver empties the queue and turns later sends away.
 */
#include "case/channel.hpp"

#include <utility>

namespace gild {

ResultChannel::~ResultChannel() { clear(); }

bool ResultChannel::send(FinishedTest record) {
  return send(std::make_unique<ResultSlot>(ResultSlot{std::move(record), nullptr}));
}

bool ResultChannel::send(std::unique_ptr<ResultSlot> slot) {
  {
    std::lock_guard lock(mutex_);
    if (receiver_released_) return false;
    ResultSlot* const added = slot.get();
    (last_ != nullptr ? last_->next : first_) = std::move(slot);
    last_ = added;
  }
  arrived_.notify_one();
  return true;
}

// The caller must hold the mutex and have seen a non-empty queue, since the head is dereferenced
// unchecked. Taking the last slot resets the tail, which would otherwise point at a freed node.
FinishedTest ResultChannel::pop_front() {
  std::unique_ptr<ResultSlot> front = std::move(first_);
  first_ = std::move(front->next);
  if (first_ == nullptr) last_ = nullptr;
  return std::move(front->record);
}

FinishedTest ResultChannel::receive() {
  std::unique_lock lock(mutex_);
  arrived_.wait(lock, [this] { return first_ != nullptr; });
  return pop_front();
}

std::optional<FinishedTest> ResultChannel::receive_until(Clock::time_point deadline) {
  std::unique_lock lock(mutex_);
  if (!arrived_.wait_until(lock, deadline, [this] { return first_ != nullptr; })) {
    return std::nullopt;
  }
  return pop_front();
}

void ResultChannel::release_receiver() {
  std::lock_guard lock(mutex_);
  receiver_released_ = true;
  clear();
}

// One slot at a time: a long queue must not unwind as a deep recursion.
void ResultChannel::clear() noexcept {
  while (first_ != nullptr) first_ = std::move(first_->next);
  last_ = nullptr;
}

}  // namespace gild
