/*
 * Measures how long cases take during a run and prints the slowest as one block on standard error
 * when it ends. A start event stores a clock reading under the case's name; the finish event takes
 * it out again and, for a case that counts, adds a row that the end of the run sorts and formats.
 * A finish without a stored start is dropped. Names are kept as views, so their storage must last
 * until the run has finished.
 */
#include "report/slowest_cases.hpp"

#include <algorithm>
#include <unordered_map>
#include <utility>

#include "process/error_line.hpp"
#include "report/console_text.hpp"

namespace gild {
namespace {

using Clock = std::chrono::steady_clock;

class SlowestCasesReporter final : public Reporter {
 public:
  explicit SlowestCasesReporter(std::size_t count) : count_(count) {}

  std::error_code test_started(const CaseEntry& entry) override {
    started_[entry.name] = Clock::now();
    return {};
  }

  std::error_code test_finished(const FinishedTest& finished, const RunTally& /*tally*/) override {
    const auto arrived = Clock::now();
    const auto start = started_.find(finished.entry.name);
    if (start == started_.end()) return {};
    // Copied before the erase, which invalidates the iterator. Erasing ahead of the filter means
    // ignored cases and benchmarks leave no entry behind either.
    const Clock::time_point started = start->second;
    started_.erase(start);
    if (finished.entry.runs_as_benchmark() || finished.outcome.kind == OutcomeKind::Ignored) return {};
    const Duration time =
        finished.exec_time.value_or(std::chrono::duration_cast<Duration>(arrived - started));
    timed_.push_back({finished.entry.name, time});
    return {};
  }

  Expected<bool> run_finished(const RunTally& tally) override {
    const std::string text = slowest_cases_text(timed_, count_);
    timed_.clear();
    if (!text.empty()) write_stderr_lines(text);
    return tally.failed == 0;
  }

 private:
  std::size_t count_;
  std::unordered_map<std::string_view, Clock::time_point> started_;
  std::vector<TimedCase> timed_;
};

}  // namespace

std::string slowest_cases_text(const std::vector<TimedCase>& cases, std::size_t count) {
  if (cases.empty() || count == 0) return {};
  // Ordered by the times as shown, so that two that read the same stand in
  // the order of their names.
  struct Shown {
    std::string time;
    std::string_view name;
  };
  std::vector<Shown> rows;
  rows.reserve(cases.size());
  for (const TimedCase& timed : cases) rows.push_back({case_duration_text(timed.time), timed.name});
  // Decimal texts without leading zeros: the longer is the greater, and of
  // two as long the later in byte order.
  const auto slower = [](const Shown& a, const Shown& b) {
    // "10.000s" has seven characters and "9.500s" six, so the first ranks as slower although '1'
    // sorts before '9'.
    if (a.time.size() != b.time.size()) return a.time.size() > b.time.size();
    if (a.time != b.time) return a.time > b.time;
    return a.name < b.name;
  };
  // Clamped so that the sorted range ends inside rows: 9 cases with a count of 20 give "9 of 9".
  const std::size_t shown = std::min(count, rows.size());
  std::partial_sort(rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(shown), rows.end(), slower);

  std::size_t width = 0;
  for (std::size_t i = 0; i < shown; ++i) width = std::max(width, rows[i].time.size());
  std::string text =
      "slowest cases (" + std::to_string(shown) + " of " + std::to_string(rows.size()) + "):\n";
  for (std::size_t i = 0; i < shown; ++i) {
    // When the widest time has 7 characters, one of 6 gets 4 + 7 - 6 = 5 spaces.
    text.append(4 + width - rows[i].time.size(), ' ');
    text += rows[i].time;
    text += ' ';
    text += rows[i].name;
    text += '\n';
  }
  return text;
}

std::unique_ptr<Reporter> make_slowest_cases_reporter(std::size_t count) {
  return std::make_unique<SlowestCasesReporter>(count);
}

}  // namespace gild
