#pragma once
// The failures recorded for one case, in order, bounded: a case that fails a
// million times keeps the text of its first kept_failure_limit failures and
// only counts the rest, so that neither the runner's memory nor the reports
// grow with the count. The message the case ends with still gives the true
// total.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "gild/source_location.hpp"

namespace gild::detail {

// A failure recorded for a case; without a position, it stands at the case's.
struct RecordedFailure {
  std::string text;
  std::optional<SourceLocation> where;
};

inline constexpr std::size_t kept_failure_limit = 100;

class RecordedFailures {
 public:
  RecordedFailures() = default;
  explicit RecordedFailures(std::size_t limit) noexcept : limit_(limit) {}

  // Keeps `failure` while fewer than the limit are kept, else counts it.
  void add(RecordedFailure failure);
  // Counts a failure whose text was never made, since it would not be kept.
  void count_without_text() noexcept { ++dropped_; }
  // Whether the next failure's text would be dropped.
  bool full() const noexcept { return kept_.size() >= limit_; }

  bool empty() const noexcept { return kept_.empty() && dropped_ == 0; }
  std::size_t total() const noexcept { return kept_.size() + dropped_; }
  std::size_t dropped() const noexcept { return dropped_; }
  std::span<const RecordedFailure> kept() const noexcept { return kept_; }

 private:
  std::vector<RecordedFailure> kept_;
  std::size_t dropped_ = 0;
  std::size_t limit_ = kept_failure_limit;
};

// "path:line:col" of `where`, or `otherwise` without one.
std::string failure_position(const std::optional<SourceLocation>& where, std::string_view otherwise);

// The message of a case that recorded more than one failure: "N failures:"
// with the true total, each kept failure on its own line after its position
// (`case_position` for one without), then "... and M more failures" for
// those not kept.
std::string several_failures_text(const RecordedFailures& failures, std::string_view case_position);

}  // namespace gild::detail
