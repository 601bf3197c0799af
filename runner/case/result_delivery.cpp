/*
 * Holds a case's slot until its record is ready, then returns the filled slot to the caller. If
 * the object dies before that, its destructor makes a failure record from the entry, the time
 * elapsed and the captured output, and sends it itself. A flag set by `keep` chooses between the
 * two.
 */
#include "case/result_delivery.hpp"

#include <string>
#include <utility>

namespace gild {

// The entry is kept by reference and read again in the destructor, so it must outlive this object.
ResultDelivery::ResultDelivery(std::size_t id, const CaseEntry& entry, std::shared_ptr<ResultChannel> sender,
                               std::shared_ptr<const CaptureBuffer> buffer,
                               std::unique_ptr<ResultSlot> slot) noexcept
    : id_(id), entry_(entry), sender_(std::move(sender)), buffer_(std::move(buffer)), slot_(std::move(slot)) {
}

void ResultDelivery::start_clock() noexcept { start_ = std::chrono::steady_clock::now(); }

std::unique_ptr<ResultSlot> ResultDelivery::keep(FinishedTest record) {
  attempted_ = true;
  std::unique_ptr<ResultSlot> slot = slot_ != nullptr ? std::move(slot_) : std::make_unique<ResultSlot>();
  slot->record = std::move(record);
  return slot;
}

ResultDelivery::~ResultDelivery() {
  if (attempted_) return;
  // Runs while the thread unwinds: nothing may escape.
  try {
    std::optional<Duration> exec_time;
    if (start_) exec_time = std::chrono::duration_cast<Duration>(std::chrono::steady_clock::now() - *start_);
    (void)sender_->send(FinishedTest{
        id_, entry_, TestOutcome::failed_with_message(std::string(thread_ended_without_result_text)),
        exec_time, buffer_ != nullptr ? buffer_->contents() : std::string()});
  } catch (...) {
    // Out of memory while the thread ends: the record cannot be made.
  }
}

}  // namespace gild
