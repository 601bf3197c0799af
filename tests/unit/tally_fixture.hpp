#pragma once
// A run tally with the given counters, for reporter tests.

#include <cstddef>
#include <optional>

#include "reporter.hpp"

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

}  // namespace gild::testing
