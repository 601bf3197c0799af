/*
 * Turns the events of a run into reporter calls and tally changes. handle passes an event to
 * dispatch, which picks a handler by the event's type; a finished case goes on to case_finished,
 * which reports it before it is counted. The first error is kept, and from then on handle returns
 * it without looking at further events.
 */
#include "session/session_events.hpp"

#include <utility>
#include <variant>

namespace gild {
namespace {

template <class... Handlers>
struct Overloaded : Handlers... {
  using Handlers::operator()...;
};
template <class... Handlers>
Overloaded(Handlers...) -> Overloaded<Handlers...>;

}  // namespace

ReportDriver::ReportDriver(Reporter& reporter, bool show_output) : reporter_(reporter) {
  tally_.show_output = show_output;
}

std::error_code ReportDriver::handle(RunEvent&& event) {
  if (!error_) error_ = dispatch(std::move(event));
  return error_;
}

std::error_code ReportDriver::dispatch(RunEvent&& event) {
  return std::visit(Overloaded{
                        [&](FilteredOut& filtered) {
                          // Only the tally learns this count; no reporter call is made, so this
                          // event cannot fail.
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
  // The reporter sees the tally as it stood before this case, and must read the record before the
  // move below hands it over.
  if (const std::error_code error = reporter_.test_finished(record, tally_)) return error;
  tally_.keep_passes = tally_.show_output || reporter_.reads_every_case();
  tally_.record(std::move(record));
  return {};
}

}  // namespace gild
