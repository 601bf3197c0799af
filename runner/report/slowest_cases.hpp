#pragma once
// GILD_SLOWEST=N: after the run, the N slowest cases and their times on
// standard error, standard output keeping its bytes:
//
//     slowest cases (2 of 9):
//         1.250s golden_setup
//         0.126s golden_deliver
//
// The slowest first, cases whose times read the same in byte order of their
// names; the times are right
// aligned. A case's time is its own measured time when the run measures one
// (--report-time, a case's own process), else the time from its start to
// the arrival of its result, as the main thread sees them. Cases that did
// not run (ignored ones) and benchmarks are left out; nothing is written
// when no case ran.

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "options/settings.hpp"
#include "report/reporter.hpp"

namespace gild {

struct TimedCase {
  std::string_view name;
  Duration time{};
};

// The text above for the `count` slowest of `cases`; empty when there are none.
std::string slowest_cases_text(const std::vector<TimedCase>& cases, std::size_t count);

std::unique_ptr<Reporter> make_slowest_cases_reporter(std::size_t count);

}  // namespace gild
