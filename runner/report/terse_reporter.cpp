// One character per passing or ignored case, a line per failed case, then
// the sections and the summary.

#include <string>

#include "report/console_reporter.hpp"
#include "report/console_text.hpp"
#include "report/reporters.hpp"

namespace gild {
namespace {

// Result characters wrap with this period; the count that ends a line takes
// the last place, so a full line carries one character less.
constexpr std::size_t terse_wrap = 88;

// A terse listing has no count line: only the names.
class TerseReporter final : public ConsoleReporter {
 public:
  TerseReporter(ConsoleSink sink, bool use_color, std::size_t name_width, bool multithreaded)
      : ConsoleReporter(std::move(sink), use_color, name_width, multithreaded) {}

  std::error_code run_started(std::size_t test_count, std::optional<std::uint64_t> shuffle_seed) override {
    total_test_count_ = test_count;
    return ConsoleReporter::run_started(test_count, shuffle_seed);
  }

  std::error_code test_started(const CaseEntry& entry) override {
    if (multithreaded_ || !entry.runs_as_benchmark()) return {};
    out_.write_case_name(entry);
    return out_.finish();
  }

  std::error_code test_finished(const FinishedTest& finished, const RunTally&) override {
    switch (finished.outcome.kind) {
      case OutcomeKind::Passed: write_short_result(".", TermColor::Green); break;
      case OutcomeKind::Ignored: write_short_result("i", TermColor::Yellow); break;
      case OutcomeKind::Failed:
      case OutcomeKind::FailedWithMessage:
      case OutcomeKind::TimeLimitExceeded: write_failure(finished.entry); break;
      case OutcomeKind::Benchmarked: write_bench(finished.entry, finished.outcome); break;
    }
    return out_.finish();
  }

  Expected<bool> run_finished(const RunTally& tally) override {
    if (tally.show_output) out_.write_section("successes", tally.passes);
    // Time-limit failures only count here; this format lists no names for them.
    if (tally.failed != 0) out_.write_section("failures", tally.failures);
    out_.write_summary(tally);
    // A run of one ignored case would otherwise hide why it was ignored.
    if (total_test_count_ == 1 && tally.ignores.size() == 1) {
      const CaseOutput& ignored = tally.ignores.front();
      if (const std::optional<std::string_view> reason = ignore_reason(ignored.entry, ignored.outcome)) {
        out_.write_plain("test: " + std::string(ignored.entry.name) +
                         ", ignore_message: " + std::string(*reason) + "\n\n");
      }
    }
    return verdict(tally);
  }

 private:
  void write_short_result(std::string_view character, TermColor color) {
    out_.write_styled(character, color);
    ++test_count_;
    ++test_column_;
    if (test_column_ % terse_wrap == terse_wrap - 1) write_progress();
  }

  void write_failure(const CaseEntry& entry) {
    if (test_column_ != 0) write_progress();
    ++test_count_;
    out_.write_plain(std::string(entry.name) + " --- ");
    out_.write_styled("FAILED", TermColor::Red);
    out_.write_plain("\n");
  }

  void write_bench(const CaseEntry& entry, const TestOutcome& outcome) {
    if (multithreaded_) out_.write_case_name(entry);
    out_.write_styled("bench", TermColor::Cyan);
    out_.write_plain(": " + bench_samples_text(outcome.samples.value_or(BenchSamples{})) + "\n");
  }

  void write_progress() {
    test_column_ = 0;
    // Appended, not `" " + std::to_string(...)`: g++ 12 -O3 warns of a false
    // overlap there.
    std::string progress = " ";
    progress += std::to_string(test_count_);
    progress += '/';
    progress += std::to_string(total_test_count_);
    progress += '\n';
    out_.write_plain(progress);
  }

  std::size_t test_count_ = 0;
  std::size_t test_column_ = 0;
  std::size_t total_test_count_ = 0;
};

}  // namespace

std::unique_ptr<Reporter> make_terse_reporter(ConsoleSink sink, bool use_color, std::size_t name_width,
                                              bool multithreaded) {
  return std::make_unique<TerseReporter>(std::move(sink), use_color, name_width, multithreaded);
}

}  // namespace gild
