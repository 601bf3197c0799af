// One line per case, then the sections and the summary.

#include <string>

#include "report/console_reporter.hpp"
#include "report/console_text.hpp"
#include "report/reporters.hpp"

namespace gild {
namespace {

// Writes a case's line in one or two steps. With a single worker test_started writes the name and
// test_finished adds the result to the same line; with several, test_finished writes both. The
// line feed comes from test_finished in either case, so nothing else may be written between the
// two calls without breaking the line.
class PrettyReporter final : public ConsoleReporter {
 public:
  PrettyReporter(ConsoleSink sink, bool use_color, std::size_t name_width, bool multithreaded,
                 std::optional<TimeLimits> time_limits)
      : ConsoleReporter(std::move(sink), use_color, name_width, multithreaded), time_limits_(time_limits) {}

  std::error_code listing_finished(const ListingTally& tally) override {
    // The empty line sets the counts apart from the listed names, so it is dropped when nothing
    // was listed.
    std::string text = tally.tests != 0 || tally.benchmarks != 0 ? "\n" : "";
    text += count_phrase(tally.tests, "test") + ", " + count_phrase(tally.benchmarks, "benchmark") + "\n";
    out_.write_plain(text);
    return out_.finish();
  }

  std::error_code test_started(const CaseEntry& entry) override {
    // With several workers the name waits for the result, so that lines of
    // cases running side by side never interleave.
    if (multithreaded_) return {};
    out_.write_case_name(entry);
    return out_.finish();
  }

  std::error_code test_finished(const FinishedTest& finished, const RunTally&) override {
    if (multithreaded_) out_.write_case_name(finished.entry);
    write_result(finished.entry, finished.outcome);
    // Having time limits is what turns the times on: without them no time is shown, even for a
    // case that has one.
    if (time_limits_ && finished.exec_time) write_time(finished.entry, *finished.exec_time);
    out_.write_plain("\n");
    return out_.finish();
  }

  Expected<bool> run_finished(const RunTally& tally) override {
    // The successes section depends on show_output alone, while each failure section is also
    // skipped when its list is empty. Cases over their time limit have a list and a heading of
    // their own.
    if (tally.show_output) out_.write_section("successes", tally.passes);
    if (tally.failed != 0) {
      if (!tally.failures.empty()) out_.write_section("failures", tally.failures);
      if (!tally.time_failures.empty()) {
        out_.write_section("failures (time limit exceeded)", tally.time_failures);
      }
    }
    out_.write_summary(tally);
    return verdict(tally);
  }

 private:
  void write_result(const CaseEntry& entry, const TestOutcome& outcome) {
    switch (outcome.kind) {
      case OutcomeKind::Passed: out_.write_styled("ok", TermColor::Green); return;
      case OutcomeKind::Failed:
      case OutcomeKind::FailedWithMessage: out_.write_styled("FAILED", TermColor::Red); return;
      case OutcomeKind::Ignored:
        if (const std::optional<std::string_view> reason = ignore_reason(entry, outcome)) {
          out_.write_styled("ignored, " + std::string(*reason), TermColor::Yellow);
        } else {
          out_.write_styled("ignored", TermColor::Yellow);
        }
        return;
      case OutcomeKind::Benchmarked:
        out_.write_styled("bench", TermColor::Cyan);
        out_.write_plain(": " + bench_samples_text(outcome.samples.value_or(BenchSamples{})));
        return;
      case OutcomeKind::TimeLimitExceeded:
        out_.write_styled("FAILED (time limit exceeded)", TermColor::Red);
        return;
    }
  }

  // Needs time_limits_ to be set, which test_finished checks before calling. The limits only
  // choose the colour, so they are not looked up when colour is off.
  void write_time(const CaseEntry& entry, Duration exec_time) {
    const std::string text = " <" + case_duration_text(exec_time) + ">";
    if (out_.use_color()) {
      const ThresholdPair limits = thresholds_for(*time_limits_, entry.test_kind);
      // The critical limit must be tested first, since a time past it normally passes the warning
      // limit too. With limits of 50 ms and 100 ms, 70 ms is yellow and exactly 100 ms is red.
      if (exec_time >= limits.critical) return out_.write_styled(text, TermColor::Red);
      if (exec_time >= limits.warn) return out_.write_styled(text, TermColor::Yellow);
    }
    out_.write_plain(text);
  }

  std::optional<TimeLimits> time_limits_;
};

}  // namespace

std::unique_ptr<Reporter> make_pretty_reporter(ConsoleSink sink, bool use_color, std::size_t name_width,
                                               bool multithreaded, std::optional<TimeLimits> time_limits) {
  return std::make_unique<PrettyReporter>(std::move(sink), use_color, name_width, multithreaded, time_limits);
}

}  // namespace gild
