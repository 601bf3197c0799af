#include "session/session_events.hpp"

#include <utility>
#include <variant>

#include "report/console_text.hpp"

namespace gild {
namespace {

template <class... Handlers>
struct Overloaded : Handlers... {
  using Handlers::operator()...;
};
template <class... Handlers>
Overloaded(Handlers...) -> Overloaded<Handlers...>;

std::string outcome_word(const FinishedTest& record) {
  const TestOutcome& outcome = record.outcome;
  switch (outcome.kind) {
    case OutcomeKind::Passed: return "ok";
    case OutcomeKind::Failed: return "failed";
    case OutcomeKind::FailedWithMessage: return "failed: " + outcome.message;
    case OutcomeKind::Ignored:
      if (const auto& message = record.entry.ignore_message) return "ignored: " + std::string(*message);
      return "ignored";
    case OutcomeKind::Benchmarked:
      return outcome.samples ? bench_samples_text(*outcome.samples) : std::string();
    case OutcomeKind::TimeLimitExceeded: return "failed (time limit exceeded)";
  }
  return {};
}

}  // namespace

std::string log_line(const FinishedTest& record) {
  std::string line = outcome_word(record);
  line += ' ';
  line += record.entry.name;
  if (record.exec_time) {
    line += " <";
    line += case_duration_text(*record.exec_time);
    line += '>';
  }
  line += '\n';
  return line;
}

std::string listing_log_line(const TestEntry& entry, std::string_view kind_word) {
  std::string line(kind_word);
  line += ' ';
  line += entry.name;
  line += '\n';
  return line;
}

ReportDriver::ReportDriver(Reporter& reporter, LogFile* log, bool show_output)
    : reporter_(reporter), log_(log) {
  tally_.show_output = show_output;
}

std::error_code ReportDriver::handle(RunEvent&& event) {
  if (!error_) error_ = dispatch(std::move(event));
  return error_;
}

std::error_code ReportDriver::dispatch(RunEvent&& event) {
  return std::visit(Overloaded{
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

std::error_code ReportDriver::case_finished(FinishedTest&& record) {
  if (log_ != nullptr) {
    if (const std::error_code error = log_->write(log_line(record))) return error;
  }
  if (const std::error_code error = reporter_.test_finished(record, tally_)) return error;
  tally_.keep_passes = tally_.show_output || reporter_.reads_every_case();
  tally_.record(std::move(record));
  return {};
}

}  // namespace gild
