#pragma once
// For tests that check the one-time hint on backtraces: the next failure
// report is the process's first again.

#include <atomic>

#include "process/failure_report.hpp"

namespace gild::testing {

inline void rearm_first_failure_report() noexcept {
  gild::detail::first_failure_report_claimed.store(false, std::memory_order_relaxed);
}

}  // namespace gild::testing
