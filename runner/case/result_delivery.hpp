#pragma once
// Exactly one record per case, whichever way the case's thread leaves the
// case body: keep() hands the judged record back in its slot, for the
// thread to send once its own end is known; when the body is left without it
// (pthread_exit() unwinds the thread, an exception escapes the handler that
// caught the case's failure), the destructor sends a failure that keeps what
// the case had captured, so the run never waits for a record that will not
// come.

#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <string_view>

#include "case/channel.hpp"
#include "case/outcome.hpp"
#include "process/capture.hpp"

namespace gild {

inline constexpr std::string_view thread_ended_without_result_text =
    "the test thread ended without reporting a result";

class ResultDelivery {
 public:
  // `slot` carries the record, so that sending it allocates nothing; it is
  // made by the thread that started the case.
  ResultDelivery(std::size_t id, const CaseEntry& entry, std::shared_ptr<ResultChannel> sender,
                 std::shared_ptr<const CaptureBuffer> buffer, std::unique_ptr<ResultSlot> slot) noexcept;
  ResultDelivery(const ResultDelivery&) = delete;
  ResultDelivery& operator=(const ResultDelivery&) = delete;
  ~ResultDelivery();

  // With time limits set: the case's time starts now, so that a record sent
  // by the destructor carries it too.
  void start_clock() noexcept;

  // `record` in the slot that carries it, to be sent by the caller; the
  // destructor sends nothing more.
  std::unique_ptr<ResultSlot> keep(FinishedTest record);

 private:
  std::size_t id_;
  const CaseEntry& entry_;
  std::shared_ptr<ResultChannel> sender_;
  std::shared_ptr<const CaptureBuffer> buffer_;
  std::unique_ptr<ResultSlot> slot_;
  std::optional<std::chrono::steady_clock::time_point> start_;
  bool attempted_ = false;
};

}  // namespace gild
