/*
 * Stands between the run loop and the ReportDriver and notes which positions of the selection have
 * finished. From that, report finds the crashed case by name, passes it on as one more finished
 * case, closes the report and names the rest. One mutex covers handle, close and report.
 */
#include "session/crash_ending.hpp"

#include <unistd.h>

#include <algorithm>
#include <variant>

#include "case/outcome.hpp"
#include "gild/file_io.hpp"
#include "options/selection.hpp"

namespace gild {

CrashEnding::CrashEnding(const RunSettings& settings, std::span<const TestEntry> entries, Reporter& reporter,
                         ReportDriver& driver, Clock::time_point start)
    : settings_(settings), reporter_(reporter), driver_(driver), start_(start),
      selected_(select_entries(settings, entries)), finished_(selected_.size(), false) {
  // Left empty without time limits; handle and report take that emptiness to mean that no times
  // are kept.
  if (settings.time_limits) started_at_.resize(selected_.size());
  by_name_.reserve(selected_.size());
  for (std::size_t i = 0; i < selected_.size(); ++i) by_name_.emplace_back(selected_[i].name, i);
  std::sort(by_name_.begin(), by_name_.end());
}

// Names may repeat, so pairs are sorted by name, then position, and searching from position 0
// lands on the first of them. With "a" at 1 and 4, and 1 finished, the result is 4.
std::optional<std::size_t> CrashEnding::unfinished_position(std::string_view name) const {
  auto it =
      std::lower_bound(by_name_.begin(), by_name_.end(), std::pair<std::string_view, std::size_t>(name, 0));
  for (; it != by_name_.end() && it->first == name; ++it) {
    if (!finished_[it->second]) return it->second;
  }
  return std::nullopt;
}

std::error_code CrashEnding::handle(RunEvent&& event) {
  const std::lock_guard lock(mutex_);
  if (const CaseFinished* finished = std::get_if<CaseFinished>(&event)) {
    if (finished->record.id < finished_.size()) finished_[finished->record.id] = true;
  } else if (const CaseStarted* started = std::get_if<CaseStarted>(&event); started && !started_at_.empty()) {
    if (const std::optional<std::size_t> position = unfinished_position(started->entry.name)) {
      started_at_[*position] = Clock::now();
    }
  }
  return driver_.handle(std::move(event));
}

void CrashEnding::close() {
  const std::lock_guard lock(mutex_);
  closed_ = true;
}

bool CrashEnding::report(const CrashNotice& notice) {
  // Deferred so that the wait can be bounded: if the crash struck while its thread was inside
  // handle, the lock never comes free, and report gives up instead of hanging.
  std::unique_lock lock(mutex_, std::defer_lock);
  // The loop's thread holds the lock only while it reports one event.
  if (!lock.try_lock_for(crash_report_time_limit / 2)) return false;
  if (closed_ || driver_.error()) return false;
  const std::optional<std::size_t> position = unfinished_position(notice.case_name);
  if (!position) return false;

  // Marked first, so the crashed case is not listed among those not run.
  finished_[*position] = true;
  const TestEntry& entry = selected_[*position];
  const bool benchmark = settings_.run_benchmarks && entry.run.is_benchmark();
  std::optional<Duration> exec_time;
  if (!started_at_.empty() && started_at_[*position]) {
    exec_time = std::chrono::duration_cast<Duration>(Clock::now() - *started_at_[*position]);
  }
  FinishedTest record{*position, CaseEntry{entry, benchmark ? NamePadding::PadOnRight : NamePadding::None},
                      TestOutcome::failed_with_message(crash_failure_text(notice.message)), exec_time,
                      std::string(notice.output)};
  // An empty error code means the case was reported, and only then is the run's end reported. The
  // error line below is written either way.
  if (!driver_.handle(CaseFinished{std::move(record)})) {
    RunTally& tally = driver_.tally();
    tally.exec_time = std::chrono::duration_cast<Duration>(Clock::now() - start_);
    (void)reporter_.run_finished(tally);
  }

  std::vector<std::string_view> not_run;
  for (std::size_t i = 0; i < selected_.size(); ++i) {
    // Includes cases that were still running on other threads, not just those that never started.
    if (!finished_[i]) not_run.push_back(selected_[i].name);
  }
  (void)detail::write_all(STDERR_FILENO, "error: " + crash_not_run_text(notice.case_name, not_run) + "\n");
  // Kept for good: the loop's thread reports nothing after this.
  closed_ = true;
  (void)lock.release();
  return true;
}

std::string crash_not_run_text(std::string_view crashed, std::span<const std::string_view> not_run) {
  std::string text = "test ";
  text += crashed;
  text += " crashed the run; ";
  if (not_run.empty()) return text + "no other case was left to run";
  text += "not run: ";
  for (std::size_t i = 0; i < not_run.size(); ++i) {
    if (i > 0) text += ", ";
    text += not_run[i];
  }
  return text;
}

std::string crash_failure_text(std::string_view message) {
  std::string text = "the test crashed the run: ";
  text += message;
  return text;
}

}  // namespace gild
