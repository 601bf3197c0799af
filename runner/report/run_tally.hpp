#pragma once
// The run's and the listing's counters and lists, which the reporters read
// when a run or listing ends.

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "case/outcome.hpp"
#include "gild/bench.hpp"
#include "options/settings.hpp"

namespace gild {

struct CaseOutput {
  CaseEntry entry;
  std::string output;  // as captured
  // "note: " and the message of a FailedWithMessage case, shown straight
  // after the output; kept apart so that a long output is not copied to
  // append it.
  std::string note;
  TestOutcome outcome;
  std::optional<Duration> exec_time;
};

struct RunTally {
  std::size_t total = 0;
  std::size_t passed = 0;
  std::size_t failed = 0;
  std::size_t ignored = 0;
  std::size_t measured = 0;
  std::size_t filtered_out = 0;
  std::optional<Duration> exec_time;
  std::map<std::string, BenchSamples> metrics;
  std::vector<CaseOutput> failures;  // FailedWithMessage: with its note
  std::vector<CaseOutput> passes;
  std::vector<CaseOutput> ignores;
  std::vector<CaseOutput> time_failures;
  std::vector<CaseOutput> benchmarks;
  bool show_output = false;
  // Off: a passed case is counted, and neither listed in `passes` nor in
  // `completed` (no report reads them).
  bool keep_passes = true;

  // Every finished case in completion order: the list that keeps it, and
  // where in that list.
  struct Completed {
    std::vector<CaseOutput> RunTally::*list;
    std::size_t index;
  };
  std::vector<Completed> completed;
  const CaseOutput& case_at(const Completed& completed_case) const {
    return (this->*completed_case.list)[completed_case.index];
  }

  // Counts a finished case and keeps its output in the list of its outcome,
  // in completion order. The one place the tally changes during a run.
  void record(FinishedTest finished);
};

struct ListingTally {
  std::size_t tests = 0;
  std::size_t benchmarks = 0;
  std::size_t ignored = 0;
};

}  // namespace gild
