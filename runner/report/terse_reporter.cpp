// One character per passing or ignored case, a line per failed case, then
// the sections and the summary.

#include <string>

#include "report/console.hpp"
#include "report/console_text.hpp"
#include "report/reporters.hpp"

namespace gild {
namespace {

// Result characters wrap with this period; the count that ends a line takes
// the last place, so a full line carries one character less.
constexpr std::size_t terse_wrap = 88;

class TerseReporter final : public Reporter {
 public:
  TerseReporter(ConsoleSink sink, bool use_color, std::size_t name_width, bool multithreaded)
      : out_(std::move(sink), use_color, name_width), multithreaded_(multithreaded) {}

  std::error_code listing_started() override { return {}; }

  std::error_code test_listed(const TestEntry& entry, std::string_view kind_word) override {
    return out_.write_listed(entry, kind_word);
  }

  std::error_code listing_finished(const ListingTally&) override { return {}; }

  std::error_code run_started(std::size_t test_count, std::optional<std::uint64_t> shuffle_seed) override {
    total_test_count_ = test_count;
    return out_.write_running(test_count, shuffle_seed);
  }

  std::error_code test_started(const CaseEntry& entry) override {
    if (!multithreaded_ && entry.runs_as_benchmark()) return out_.write_case_name(entry);
    return {};
  }

  std::error_code test_timeout(const CaseEntry& entry) override { return out_.write_timeout(entry); }

  std::error_code test_finished(const CaseEntry& entry, const TestOutcome& outcome, std::optional<Duration>,
                                std::string_view, const RunTally&) override {
    switch (outcome.kind) {
      case OutcomeKind::Passed:
        return write_short_result(".", TermColor::Green);
      case OutcomeKind::Ignored:
        return write_short_result("i", TermColor::Yellow);
      case OutcomeKind::Failed:
      case OutcomeKind::FailedWithMessage:
      case OutcomeKind::TimeLimitExceeded:
        return write_failure(entry);
      case OutcomeKind::Benchmarked:
        return write_bench(entry, outcome);
    }
    return {};
  }

  Expected<bool> run_finished(const RunTally& tally) override {
    if (tally.show_output) {
      if (std::error_code error = out_.write_section("successes", tally.passes)) return error;
    }
    // Time-limit failures only count here; this format lists no names for them.
    if (tally.failed != 0) {
      if (std::error_code error = out_.write_section("failures", tally.failures)) return error;
    }
    if (std::error_code error = out_.write_summary(tally)) return error;
    // A run of one ignored case would otherwise hide why it was ignored.
    if (total_test_count_ == 1 && tally.ignores.size() == 1) {
      const TestEntry& entry = tally.ignores.front().entry.entry;
      if (entry.ignore_message) {
        const std::string text = "test: " + std::string(entry.name) + ", ignore_message: " +
                                 std::string(*entry.ignore_message) + "\n\n";
        if (std::error_code error = out_.write_plain(text)) return error;
      }
    }
    return tally.failed == 0;
  }

 private:
  std::error_code write_short_result(std::string_view character, TermColor color) {
    if (std::error_code error = out_.write_styled(character, color)) return error;
    ++test_count_;
    ++test_column_;
    if (test_column_ % terse_wrap == terse_wrap - 1) return write_progress();
    return {};
  }

  std::error_code write_failure(const CaseEntry& entry) {
    if (test_column_ != 0) {
      if (std::error_code error = write_progress()) return error;
    }
    ++test_count_;
    if (std::error_code error = out_.write_plain(std::string(entry.entry.name) + " --- ")) return error;
    if (std::error_code error = out_.write_styled("FAILED", TermColor::Red)) return error;
    return out_.write_plain("\n");
  }

  std::error_code write_bench(const CaseEntry& entry, const TestOutcome& outcome) {
    if (multithreaded_) {
      if (std::error_code error = out_.write_case_name(entry)) return error;
    }
    if (std::error_code error = out_.write_styled("bench", TermColor::Cyan)) return error;
    return out_.write_plain(": " + bench_samples_text(outcome.samples.value_or(BenchSamples{})) + "\n");
  }

  std::error_code write_progress() {
    test_column_ = 0;
    return out_.write_plain(" " + std::to_string(test_count_) + "/" + std::to_string(total_test_count_) + "\n");
  }

  ConsoleOutput out_;
  bool multithreaded_;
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
