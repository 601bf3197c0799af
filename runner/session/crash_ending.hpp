#pragma once
// How a run ends when a case crashes on its thread (a fatal signal,
// std::terminate): the process still dies of the crash, but first the crash's
// watcher (process/crash_watch.hpp) finishes the run's report here. The
// crashed case is reported as failed, with what it printed and a note naming
// the crash; every report format and result file ends as a run's would,
// counting only the cases that finished; and one error line on standard
// error names the cases that never finished. The premature-exit file stays,
// as after any early end.
//
// The loop's events reach the ReportDriver through here, under one lock: the
// watcher takes it from the loop's thread, and keeps it, so that nothing is
// reported after the crash's report. Once the run reports its own end
// (close()), a crash is no longer the run's to report.

#include <chrono>
#include <cstddef>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "gild/entry.hpp"
#include "options/settings.hpp"
#include "process/crash_watch.hpp"
#include "report/reporter.hpp"
#include "session/run_loop.hpp"
#include "session/session_events.hpp"

namespace gild {

class CrashEnding {
 public:
  using Clock = std::chrono::steady_clock;

  CrashEnding(const RunSettings& settings, std::span<const TestEntry> entries, Reporter& reporter,
              ReportDriver& driver, Clock::time_point start);

  // The loop's event handler.
  std::error_code handle(RunEvent&& event);

  // The run reports its own end: from now on a crash reports as if no watcher
  // were there. Blocks for good once a crash has been reported.
  void close();

  // On the watcher's thread: the crash's report, true when it was made.
  bool report(const CrashNotice& notice);

 private:
  std::optional<std::size_t> unfinished_position(std::string_view name) const;

  const RunSettings& settings_;
  Reporter& reporter_;
  ReportDriver& driver_;
  Clock::time_point start_;
  std::timed_mutex mutex_;
  bool closed_ = false;
  // The selection, in the order the loop numbers its cases.
  std::vector<TestEntry> selected_;
  std::vector<bool> finished_;
  std::vector<std::optional<Clock::time_point>> started_at_;       // with time limits only
  std::vector<std::pair<std::string_view, std::size_t>> by_name_;  // sorted
};

// "test NAME crashed the run; not run: A, B" and so on, without "error: ".
std::string crash_not_run_text(std::string_view crashed, std::span<const std::string_view> not_run);

// The failure message of a case that crashed: "the test crashed the run: MESSAGE".
std::string crash_failure_text(std::string_view message);

}  // namespace gild
