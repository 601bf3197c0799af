/*
 * Files each finished case under its outcome: one counter goes up, and the entry moves with its
 * captured output to the matching list, except for a benchmark, whose samples go to a map keyed by
 * name.
 */
#include "run_tally.hpp"

#include <utility>

namespace gild {

void RunTally::record(FinishedTest finished) {
  CaseOutput kept{std::move(finished.entry), std::move(finished.captured_output), {}};
  switch (finished.outcome.kind) {
    case OutcomeKind::Passed:
      ++passed;
      passes.push_back(std::move(kept));
      break;
    case OutcomeKind::Failed:
      ++failed;
      failures.push_back(std::move(kept));
      break;
    case OutcomeKind::FailedWithMessage:
      ++failed;
      kept.note = "note: " + finished.outcome.message;
      failures.push_back(std::move(kept));
      break;
    case OutcomeKind::Ignored:
      ++ignored;
      ignores.push_back(std::move(kept));
      break;
    case OutcomeKind::Benchmarked:
      ++measured;
      if (finished.outcome.samples) metrics[std::string(kept.entry.name)] = *finished.outcome.samples;
      break;
    case OutcomeKind::TimeLimitExceeded:
      // Counted with the other failures but listed apart, so failures alone can be shorter than
      // failed.
      ++failed;
      time_failures.push_back(std::move(kept));
      break;
  }
}

}  // namespace gild
