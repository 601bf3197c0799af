/*
 * Files one finished case in the tally: the outcome raises a counter and selects a list, and
 * `completed` gets an entry that leads back to the stored case.
 */
#include "report/run_tally.hpp"

#include <utility>

namespace gild {

void RunTally::record(FinishedTest finished) {
  if (finished.outcome.kind == OutcomeKind::Passed && !keep_passes) {
    ++passed;
    return;
  }
  // The outcome stays behind in `finished`, because the switch still reads its message and
  // samples.
  CaseOutput kept{std::move(finished.entry), std::move(finished.captured_output), {}, {}, finished.exec_time};
  std::vector<CaseOutput> RunTally::*list = nullptr;
  switch (finished.outcome.kind) {
    case OutcomeKind::Passed:
      ++passed;
      list = &RunTally::passes;
      break;
    case OutcomeKind::Failed:
      ++failed;
      list = &RunTally::failures;
      break;
    case OutcomeKind::FailedWithMessage:
      ++failed;
      kept.note = "note: " + finished.outcome.message;
      list = &RunTally::failures;
      break;
    case OutcomeKind::Ignored:
      ++ignored;
      list = &RunTally::ignores;
      break;
    case OutcomeKind::Benchmarked:
      ++measured;
      if (finished.outcome.samples) metrics[std::string(kept.entry.name)] = *finished.outcome.samples;
      list = &RunTally::benchmarks;
      break;
    case OutcomeKind::TimeLimitExceeded:
      // Counted as failed but listed apart, so `failed` equals the sizes of `failures` and
      // `time_failures` together.
      ++failed;
      list = &RunTally::time_failures;
      break;
  }
  kept.outcome = std::move(finished.outcome);
  // Must come before the push: the size now is the case's index, 2 for a third failure.
  completed.push_back({list, (this->*list).size()});
  (this->*list).push_back(std::move(kept));
}

}  // namespace gild
