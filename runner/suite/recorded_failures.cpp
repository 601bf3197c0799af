#include "suite/recorded_failures.hpp"

#include <utility>

namespace gild::detail {

void RecordedFailures::add(RecordedFailure failure) {
  if (full()) {
    ++dropped_;
    return;
  }
  kept_.push_back(std::move(failure));
}

std::string failure_position(const std::optional<SourceLocation>& where, std::string_view otherwise) {
  if (!where) return std::string(otherwise);
  return std::string(where->file_name()) + ":" + std::to_string(where->line()) + ":" +
         std::to_string(where->column());
}

std::string several_failures_text(const RecordedFailures& failures, std::string_view case_position) {
  std::string text = std::to_string(failures.total()) + " failures:";
  for (const RecordedFailure& failure : failures.kept()) {
    // Appended piece by piece: g++ 12 -O3 warns of a false overlap where a
    // literal goes in front of a std::string.
    text += '\n';
    text += failure_position(failure.where, case_position);
    text += ": ";
    text += failure.text;
  }
  if (const std::size_t more = failures.dropped(); more > 0) {
    text += "\n... and ";
    text += std::to_string(more);
    text += more == 1 ? " more failure" : " more failures";
  }
  return text;
}

}  // namespace gild::detail
