/*
 * Turns the events of the execution loop into log lines, reporter calls and a running tally.
 * drive_run builds a ConsoleDriver and hands its handle method to the loop as the callback; handle
 * dispatches on the event's type, and finished cases go on to case_finished. There the log is
 * written first, then the reporter is told, and only then is the tally updated, so an error from
 * either of the first two leaves the case uncounted. After the loop, drive_run adds the run time,
 * checks the counts and asks the reporter for the verdict.
 */
#include "console_driver.hpp"

#include <chrono>
#include <utility>

#include "failure_report.hpp"
#include "report/console_text.hpp"
#include "report/reporters.hpp"

namespace gild {
namespace {

// Merges the call operators of several lambdas into one overload set, so that std::visit picks the
// handler by the type of the event held.
template <class... Handlers>
struct Overloaded : Handlers... {
  using Handlers::operator()...;
};
// Lets the handler types be deduced from a braced list of lambdas, whose types cannot be spelled
// out.
template <class... Handlers>
Overloaded(Handlers...) -> Overloaded<Handlers...>;

std::string outcome_word(const FinishedTest& record) {
  const TestOutcome& outcome = record.outcome;
  switch (outcome.kind) {
    case OutcomeKind::Passed:
      return "ok";
    case OutcomeKind::Failed:
      return "failed";
    case OutcomeKind::FailedWithMessage:
      return "failed: " + outcome.message;
    case OutcomeKind::Ignored:
      if (const auto& message = record.entry.entry.ignore_message) return "ignored: " + std::string(*message);
      return "ignored";
    case OutcomeKind::Benchmarked:
      return outcome.samples ? bench_samples_text(*outcome.samples) : std::string();
    case OutcomeKind::TimeLimitExceeded:
      return "failed (time limit exceeded)";
  }
  return {};
}

}  // namespace

std::string log_line(const FinishedTest& record) {
  std::string line = outcome_word(record);
  line += ' ';
  line += record.entry.entry.name;
  // A case without a measured time gets no angle brackets: the line is just the outcome word, a
  // space and the name.
  if (record.exec_time) {
    line += " <";
    line += case_duration_text(*record.exec_time);
    line += '>';
  }
  line += '\n';
  return line;
}

ConsoleDriver::ConsoleDriver(Reporter& reporter, LogFile* log, bool show_output)
    : reporter_(reporter), log_(log) {
  tally_.show_output = show_output;
}

std::error_code ConsoleDriver::handle(RunEvent&& event) {
  return std::visit(
      Overloaded{
          [&](FilteredOut& filtered) {
            tally_.filtered_out = filtered.count;
            return std::error_code{};
          },
          [&](RunStart& start) {
            tally_.total = start.count;
            return reporter_.run_started(start.count, start.seed);
          },
          [&](CaseStarted& started) { return reporter_.test_started(started.entry); },
          [&](CaseTimeout& timeout) { return reporter_.test_timeout(timeout.entry); },
          [&](CaseFinished& finished) { return case_finished(std::move(finished.record)); },
      },
      event);
}

std::error_code ConsoleDriver::case_finished(FinishedTest&& record) {
  if (log_ != nullptr) {
    if (const std::error_code error = log_->write(log_line(record))) return error;
  }
  // The reporter sees the tally as it stood before this case: at the first failure tally_.failed
  // is still 0. The call also has to come before the entry and the output are moved into `kept`.
  if (const std::error_code error = reporter_.test_finished(record.entry, record.outcome, record.exec_time,
                                                            record.captured_output, tally_)) {
    return error;
  }
  CaseOutput kept{std::move(record.entry), std::move(record.captured_output)};
  switch (record.outcome.kind) {
    case OutcomeKind::Passed:
      ++tally_.passed;
      tally_.passes.push_back(std::move(kept));
      break;
    case OutcomeKind::Failed:
      ++tally_.failed;
      tally_.failures.push_back(std::move(kept));
      break;
    case OutcomeKind::FailedWithMessage:
      ++tally_.failed;
      // The message is added only to the copy kept in the tally; the reporter has already been
      // given the output without this note.
      kept.output += "note: ";
      kept.output += record.outcome.message;
      tally_.failures.push_back(std::move(kept));
      break;
    case OutcomeKind::Ignored:
      ++tally_.ignored;
      tally_.ignores.push_back(std::move(kept));
      break;
    case OutcomeKind::Benchmarked:
      ++tally_.measured;
      // Samples are keyed by case name, so a second benchmark of the same name replaces the first
      // one's samples, while measured counts both.
      if (record.outcome.samples) tally_.metrics[std::string(kept.entry.entry.name)] = *record.outcome.samples;
      break;
    case OutcomeKind::TimeLimitExceeded:
      ++tally_.failed;
      tally_.time_failures.push_back(std::move(kept));
      break;
  }
  return {};
}

RunEnd drive_run(const RunSettings& settings, std::span<const TestEntry> entries, Reporter& reporter,
                 LogFile* log, const LoopConfig& config) {
  ConsoleDriver driver(reporter, log, settings.show_output);
  const auto start = std::chrono::steady_clock::now();
  const LoopEnd loop = run_execution_loop(settings, entries, config,
                                          [&](RunEvent&& event) { return driver.handle(std::move(event)); });
  // On a loop error the tally check and run_finished are skipped.
  if (loop.error) return {loop.error, loop.abandoned};

  RunTally& tally = driver.tally();
  tally.exec_time = std::chrono::duration_cast<Duration>(std::chrono::steady_clock::now() - start);
  // Every selected case must land in exactly one of the four counts: with a total of 5, 3 passed,
  // 1 failed and 1 ignored add up. Cases over their time limit count as failed, and filtered ones
  // are not in the total. A fail-fast run may stop early, so it is exempt.
  if (!settings.fail_fast && tally.passed + tally.failed + tally.ignored + tally.measured != tally.total) {
    fail_on_main_thread("internal error: " + std::to_string(tally.passed + tally.failed + tally.ignored +
                                                            tally.measured) +
                        " cases were reported, but " + std::to_string(tally.total) + " were selected");
  }
  return {reporter.run_finished(tally), loop.abandoned};
}

}  // namespace gild
