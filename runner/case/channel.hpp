#pragma once
// The results channel: unbounded, many workers send, the execution loop
// receives. Waiting blocks on a condition variable; nothing polls.
//
// A record travels in a ResultSlot, a queue node of its own. A worker sends
// a slot that its starter made for it, so that sending neither allocates nor
// frees on the worker; the receiver frees the slot.

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>

#include "case/outcome.hpp"

namespace gild {

struct ResultSlot {
  FinishedTest record;
  std::unique_ptr<ResultSlot> next;
};

class ResultChannel {
 public:
  using Clock = std::chrono::steady_clock;

  ResultChannel() = default;
  ResultChannel(const ResultChannel&) = delete;
  ResultChannel& operator=(const ResultChannel&) = delete;
  ~ResultChannel();

  // False when the receiving end has been released: the record is dropped.
  bool send(FinishedTest record);
  // The same with the slot that carries the record.
  bool send(std::unique_ptr<ResultSlot> slot);

  // Blocks until a record arrives.
  FinishedTest receive();
  // Blocks until a record arrives or `deadline` passes.
  std::optional<FinishedTest> receive_until(Clock::time_point deadline);

  // The loop stops listening; later sends fail.
  void release_receiver();

 private:
  FinishedTest pop_front();
  void clear() noexcept;

  std::mutex mutex_;
  std::condition_variable arrived_;
  std::unique_ptr<ResultSlot> first_;
  ResultSlot* last_ = nullptr;
  bool receiver_released_ = false;
};

}  // namespace gild
