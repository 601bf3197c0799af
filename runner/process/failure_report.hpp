#pragma once
// The process-wide, replaceable failure reporter. A caught failure of a case is
// reported through the print facility (so it lands in the case's capture); a
// failure on the main thread is reported and ends the process with status 101.

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

#include "gild/source_location.hpp"

namespace gild {

struct FailureReport {
  std::string thread_name;      // the case's name, or "main"
  std::uint64_t thread_id = 0;  // the OS thread id
  std::string file;
  std::uint32_t line = 0;
  std::uint32_t column = 0;
  std::string message;
};

// The reporter that prints
//   "\nthread '<name>' (<id>) failed at <file>:<line>:<col>:\n<message>\n"
// to std::cerr, followed for the first report of the process (when
// backtraces are off) by the backtrace hint line; with backtraces on, by a
// backtrace of the reporting point instead.
// Reporting into a case's capture, the message's storage may become the
// capture's (CaptureBuffer::append).
void default_failure_reporter(FailureReport&& report);

void report_failure(FailureReport&& report);

// "\nthread '<name>' (<id>) failed at <file>:<line>:<col>:\n"
std::string failure_header(std::string_view thread_name, std::uint64_t thread_id, std::string_view position);

inline constexpr std::string_view backtrace_hint =
    "note: run with `GILD_BACKTRACE=1` environment variable to display a backtrace\n";

// GILD_BACKTRACE is set to something other than "0", as the session read it.
bool backtraces_enabled() noexcept;
void set_backtraces_enabled(bool enabled) noexcept;

// True for the first caller in the process only. Signal-safe.
bool claim_first_failure_report() noexcept;

namespace detail {
// Whether the first report, the one with the hint, has been claimed. Only
// claim_first_failure_report changes it in the runner; tests that check the
// hint put it back (tests/unit/first_failure_report.hpp).
extern std::atomic<bool> first_failure_report_claimed;
}  // namespace detail

// The OS id of the calling thread. Signal-safe.
std::uint64_t current_thread_id() noexcept;

// Reports a failure of the main thread and ends the process with status 101.
[[noreturn]] void fail_on_main_thread(const std::string& message,
                                      SourceLocation where = SourceLocation::current());

}  // namespace gild
