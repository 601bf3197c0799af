#pragma once
// Finished-case records and run tallies with given counters, for reporter
// tests.

#include <cstddef>
#include <optional>
#include <string>
#include <utility>

#include "report/reporter.hpp"

namespace gild::testing {

inline RunTally counts(std::size_t total, std::size_t passed, std::size_t failed, std::size_t ignored = 0,
                       std::size_t measured = 0, std::size_t filtered_out = 0,
                       std::optional<Duration> exec_time = std::nullopt) {
  RunTally tally;
  tally.total = total;
  tally.passed = passed;
  tally.failed = failed;
  tally.ignored = ignored;
  tally.measured = measured;
  tally.filtered_out = filtered_out;
  tally.exec_time = exec_time;
  return tally;
}

// The record a worker would deliver for `entry`; the id plays no part in
// reports.
inline FinishedTest finished_test(const CaseEntry& entry, TestOutcome outcome,
                                  std::string captured_output = {},
                                  std::optional<Duration> exec_time = std::nullopt) {
  return FinishedTest{0, entry, std::move(outcome), exec_time, std::move(captured_output)};
}

}  // namespace gild::testing
