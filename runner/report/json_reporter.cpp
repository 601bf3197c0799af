// The json event stream: one line per event, each built whole and handed to
// the sink in a single write, so that output of cases running uncaptured
// cannot land inside a line.

#include <memory>
#include <string>

#include "report/json_text.hpp"
#include "report/reporters.hpp"

namespace gild {
namespace {

class JsonReporter final : public Reporter {
 public:
  explicit JsonReporter(ConsoleSink sink) : sink_(std::move(sink)) {}

  std::error_code listing_started() override {
    return write_line(JsonLine().string("type", "suite").string("event", "discovery"));
  }

  // The marks follow the position, each only when the entry has it, so an
  // unmarked entry's line is as it always was.
  std::error_code test_listed(const TestEntry& entry, std::string_view kind_word) override {
    JsonLine line;
    line.string("type", kind_word)
        .string("event", "discovered")
        .string("name", entry.name)
        .boolean("ignore", entry.ignore)
        .string("ignore_message", entry.ignore_message.value_or(""))
        .string("source_path", entry.source_path)
        .number("start_line", entry.start_line)
        .number("start_col", entry.start_col)
        .number("end_line", entry.end_line)
        .number("end_col", entry.end_col);
    if (!entry.tags.empty()) line.strings("tags", entry.tags);
    if (entry.serial) line.boolean("serial", true);
    if (!entry.resources.empty()) line.strings("resources", entry.resources);
    return write_line(line);
  }

  std::error_code listing_finished(const ListingTally& tally) override {
    return write_line(JsonLine()
                          .string("type", "suite")
                          .string("event", "completed")
                          .number("tests", tally.tests)
                          .number("benchmarks", tally.benchmarks)
                          .number("total", tally.tests + tally.benchmarks)
                          .number("ignored", tally.ignored));
  }

  std::error_code run_started(std::size_t test_count, std::optional<std::uint64_t> shuffle_seed) override {
    JsonLine line;
    line.string("type", "suite").string("event", "started").number("test_count", test_count);
    if (shuffle_seed) line.number("shuffle_seed", *shuffle_seed);
    return write_line(line);
  }

  std::error_code test_started(const CaseEntry& entry) override {
    return write_line(
        JsonLine().string("type", "test").string("event", "started").string("name", entry.name));
  }

  std::error_code test_timeout(const CaseEntry& entry) override {
    return write_line(
        JsonLine().string("type", "test").string("event", "timeout").string("name", entry.name));
  }

  std::error_code test_finished(const FinishedTest& finished, const RunTally& tally) override {
    const CaseEntry& entry = finished.entry;
    const TestOutcome& outcome = finished.outcome;
    if (outcome.kind == OutcomeKind::Benchmarked) {
      JsonLine line = bench_line(entry, outcome);
      return write_line(line);
    }

    JsonLine line;
    line.string("type", "test").string("name", entry.name).string("event", event_word(outcome.kind));
    if (finished.exec_time) line.number_text("exec_time", float_seconds_text(*finished.exec_time));
    const std::string_view captured_output = finished.captured_output;
    const bool show_stdout =
        !captured_output.empty() && (tally.show_output || outcome.kind != OutcomeKind::Passed);
    if (show_stdout) line.string("stdout", captured_output);
    switch (outcome.kind) {
      case OutcomeKind::FailedWithMessage: line.string("message", outcome.message); break;
      case OutcomeKind::TimeLimitExceeded: line.string("reason", "time limit exceeded"); break;
      case OutcomeKind::Ignored:
        if (const std::optional<std::string_view> reason = ignore_reason(entry, outcome)) {
          line.string("message", *reason);
        }
        break;
      default: break;
    }
    return write_line(line);
  }

  Expected<bool> run_finished(const RunTally& tally) override {
    JsonLine line;
    line.string("type", "suite")
        .string("event", tally.failed == 0 ? "ok" : "failed")
        .number("passed", tally.passed)
        .number("failed", tally.failed)
        .number("ignored", tally.ignored)
        .number("measured", tally.measured)
        .number("filtered_out", tally.filtered_out);
    if (tally.exec_time) line.number_text("exec_time", float_seconds_text(*tally.exec_time));
    if (const std::error_code error = write_line(line)) return error;
    return tally.failed == 0;
  }

 private:
  static std::string_view event_word(OutcomeKind kind) {
    switch (kind) {
      case OutcomeKind::Passed: return "ok";
      case OutcomeKind::Ignored: return "ignored";
      default: return "failed";
    }
  }

  static JsonLine bench_line(const CaseEntry& entry, const TestOutcome& outcome) {
    const BenchSamples samples = outcome.samples.value_or(BenchSamples{});
    JsonLine line;
    line.string("type", "bench")
        .string("name", entry.name)
        .number_text("median", float_text(samples.median_ns))
        .number_text("deviation", float_text(samples.max_ns - samples.min_ns));
    if (samples.mb_per_second != 0) line.number("mib_per_second", samples.mb_per_second);
    return line;
  }

  // The whole line in one write.
  std::error_code write_line(JsonLine& line) {
    sink_.write(std::move(line).finish());
    return sink_.flush();
  }

  ConsoleSink sink_;
};

}  // namespace

std::unique_ptr<Reporter> make_json_reporter(ConsoleSink sink) {
  return std::make_unique<JsonReporter>(std::move(sink));
}

}  // namespace gild
