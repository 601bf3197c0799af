#pragma once
// The execution loop, the run's scheduler: starts the selected cases at most N
// at a time, warns about long-running ones, and hands every event to the
// session's handler, which alone touches the tally, the log and the reporter.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <system_error>
#include <variant>

#include "case/outcome.hpp"
#include "gild/entry.hpp"
#include "options/settings.hpp"

namespace gild {

struct FilteredOut {
  std::size_t count = 0;
};
struct RunStart {
  std::size_t count = 0;
  std::optional<std::uint64_t> seed;
};
struct CaseStarted {
  CaseEntry entry;
};
struct CaseTimeout {
  CaseEntry entry;
};
struct CaseFinished {
  FinishedTest record;
};

using RunEvent = std::variant<FilteredOut, RunStart, CaseStarted, CaseTimeout, CaseFinished>;

// An error ends the loop at once; the handler keeps it.
using RunEventHandler = std::function<std::error_code(RunEvent&& event)>;

struct LoopConfig {
  std::size_t workers = 1;
  // The real runner always uses long_running_mark; tests shorten it.
  Duration long_running_mark = gild::long_running_mark;
};

// Runs the selection through `handle` until it is done, the handler fails or
// fail-fast stops it. Returns how many cases were left running (abandoned
// after a stop or an error); their records are never received.
std::size_t run_execution_loop(const RunSettings& settings, std::span<const TestEntry> entries,
                               const LoopConfig& config, const RunEventHandler& handle);

}  // namespace gild
