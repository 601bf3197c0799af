// One line per case, then the sections and the summary.

#include <string>

#include "report/console.hpp"
#include "report/console_text.hpp"
#include "report/reporters.hpp"

namespace gild {
namespace {

class PrettyReporter final : public Reporter {
 public:
  PrettyReporter(ConsoleSink sink, bool use_color, std::size_t name_width, bool multithreaded,
                 std::optional<TimeLimits> time_limits)
      : out_(std::move(sink), use_color, name_width),
        multithreaded_(multithreaded),
        time_limits_(time_limits) {}

  std::error_code listing_started() override { return {}; }

  std::error_code test_listed(const TestEntry& entry, std::string_view kind_word) override {
    return out_.write_listed(entry, kind_word);
  }

  std::error_code listing_finished(const ListingTally& tally) override {
    std::string text = tally.tests != 0 || tally.benchmarks != 0 ? "\n" : "";
    text += count_phrase(tally.tests, "test") + ", " + count_phrase(tally.benchmarks, "benchmark") + "\n";
    return out_.write_plain(text);
  }

  std::error_code run_started(std::size_t test_count, std::optional<std::uint64_t> shuffle_seed) override {
    return out_.write_running(test_count, shuffle_seed);
  }

  std::error_code test_started(const CaseEntry& entry) override {
    // With several workers the name waits for the result, so that lines of
    // cases running side by side never interleave.
    return multithreaded_ ? std::error_code{} : out_.write_case_name(entry);
  }

  std::error_code test_timeout(const CaseEntry& entry) override { return out_.write_timeout(entry); }

  std::error_code test_finished(const CaseEntry& entry, const TestOutcome& outcome,
                                std::optional<Duration> exec_time, std::string_view,
                                const RunTally&) override {
    if (multithreaded_) {
      if (std::error_code error = out_.write_case_name(entry)) return error;
    }
    if (std::error_code error = write_result(entry, outcome)) return error;
    if (time_limits_ && exec_time) {
      if (std::error_code error = write_time(entry, *exec_time)) return error;
    }
    return out_.write_plain("\n");
  }

  Expected<bool> run_finished(const RunTally& tally) override {
    if (tally.show_output) {
      if (std::error_code error = out_.write_section("successes", tally.passes)) return error;
    }
    if (tally.failed != 0) {
      if (!tally.failures.empty()) {
        if (std::error_code error = out_.write_section("failures", tally.failures)) return error;
      }
      if (!tally.time_failures.empty()) {
        if (std::error_code error = out_.write_section("failures (time limit exceeded)", tally.time_failures)) {
          return error;
        }
      }
    }
    if (std::error_code error = out_.write_summary(tally)) return error;
    return tally.failed == 0;
  }

 private:
  std::error_code write_result(const CaseEntry& entry, const TestOutcome& outcome) {
    switch (outcome.kind) {
      case OutcomeKind::Passed:
        return out_.write_styled("ok", TermColor::Green);
      case OutcomeKind::Failed:
      case OutcomeKind::FailedWithMessage:
        return out_.write_styled("FAILED", TermColor::Red);
      case OutcomeKind::Ignored:
        if (const auto& message = entry.entry.ignore_message) {
          return out_.write_styled("ignored, " + std::string(*message), TermColor::Yellow);
        }
        return out_.write_styled("ignored", TermColor::Yellow);
      case OutcomeKind::Benchmarked:
        if (std::error_code error = out_.write_styled("bench", TermColor::Cyan)) return error;
        return out_.write_plain(": " + bench_samples_text(outcome.samples.value_or(BenchSamples{})));
      case OutcomeKind::TimeLimitExceeded:
        return out_.write_styled("FAILED (time limit exceeded)", TermColor::Red);
    }
    return {};
  }

  std::error_code write_time(const CaseEntry& entry, Duration exec_time) {
    const std::string text = " <" + case_duration_text(exec_time) + ">";
    if (out_.use_color()) {
      const ThresholdPair limits = thresholds_for(*time_limits_, entry.entry.test_kind);
      if (exec_time >= limits.critical) return out_.write_styled(text, TermColor::Red);
      if (exec_time >= limits.warn) return out_.write_styled(text, TermColor::Yellow);
    }
    return out_.write_plain(text);
  }

  ConsoleOutput out_;
  bool multithreaded_;
  std::optional<TimeLimits> time_limits_;
};

}  // namespace

std::unique_ptr<Reporter> make_pretty_reporter(ConsoleSink sink, bool use_color, std::size_t name_width,
                                               bool multithreaded, std::optional<TimeLimits> time_limits) {
  return std::make_unique<PrettyReporter>(std::move(sink), use_color, name_width, multithreaded, time_limits);
}

}  // namespace gild
