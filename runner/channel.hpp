#pragma once
// The results channel: unbounded, many workers send, the execution loop
// receives. Waiting blocks on a condition variable; nothing polls.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>

#include "outcome.hpp"

namespace gild {

class ResultChannel {
 public:
  using Clock = std::chrono::steady_clock;

  // False when the receiving end has been released: the record is dropped.
  bool send(FinishedTest record);

  // Blocks until a record arrives.
  FinishedTest receive();
  // Blocks until a record arrives or `deadline` passes.
  std::optional<FinishedTest> receive_until(Clock::time_point deadline);

  // The loop stops listening; later sends fail.
  void release_receiver();

 private:
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::deque<FinishedTest> records_;
  bool receiver_released_ = false;
};

}  // namespace gild
