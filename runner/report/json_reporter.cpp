// The json event stream: one line per event, each built whole and handed to
// the sink in a single write, so that output of cases running uncaptured
// cannot land inside a line.

#include <memory>
#include <string>
#include <vector>

#include "report/check_failures.hpp"
#include "report/json_text.hpp"
#include "report/reporters.hpp"

namespace gild {
namespace {

// Each event method builds one JsonLine and passes it to write_line, the single place that writes
// to the sink. stream_ decides how much is told: for JsonStream::ResultFile the output opens with
// a format line, and a failed case also gets its check events and a place. The other overrides
// write the same members for either stream.
class JsonReporter final : public Reporter {
 public:
  JsonReporter(ConsoleSink sink, JsonStream stream) : sink_(std::move(sink)), stream_(stream) {}

  std::error_code listing_started() override {
    return write_line(JsonLine().string("type", "suite").string("event", "discovery"));
  }

  // The marks follow the position, each only when the entry has it, so an
  // unmarked entry's line is as it always was.
  std::error_code test_listed(const TestEntry& entry, std::string_view kind_word) override {
    JsonLine line;
    // Unlike the marks below, ignore_message is written for every entry, as an empty string when
    // the entry has none.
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
    // The total is added up here, and ignored entries are not subtracted from it: 3 tests and 1
    // benchmark give 4 whatever the ignored count is.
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
    // This tests that a seed is present, not its value, so a seed of 0 is still written.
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
    // A benchmark ends here with its own line, which has neither exec_time nor stdout, so the code
    // below deals only with the other kinds.
    if (outcome.kind == OutcomeKind::Benchmarked) {
      JsonLine line = bench_line(entry, outcome);
      return write_line(line);
    }

    // Stays empty unless a result file reports a failed case, so the test for emptiness further
    // down stands for that whole condition.
    std::vector<CheckFailure> failures;
    if (stream_ == JsonStream::ResultFile && outcome.is_failure()) {
      failures = check_failures(entry, outcome, finished.captured_output);
      // One check event per failure, all ahead of the case's own line. A write error returns at
      // once, and the case's line is then not written.
      for (const CheckFailure& failure : failures) {
        JsonLine check;
        check.string("type", "check").string("event", "failed").string("name", entry.name);
        add_place(check, failure);
        check.string("message", failure.message);
        if (const std::error_code error = write_line(check)) return error;
      }
    }

    JsonLine line;
    line.string("type", "test").string("name", entry.name).string("event", event_word(outcome.kind));
    if (finished.exec_time) line.number_text("exec_time", float_seconds_text(*finished.exec_time));
    const std::string_view captured_output = finished.captured_output;
    // A passed case shows its output only when show_output is set. Any other kind reaching this
    // point, ignored ones included, shows it whenever there is some.
    const bool show_stdout =
        !captured_output.empty() && (tally.show_output || outcome.kind != OutcomeKind::Passed);
    if (show_stdout) line.string("stdout", captured_output);
    // Adds what the kind itself knows. A plain Failed adds nothing here, and an ignored case
    // without a reason gets no message member.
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
    // The case's line repeats the place of its first failure only; the others are in the check
    // events. FailedWithMessage already wrote its message in the switch, and writing another would
    // put the key in the object twice. A case over its time limit can carry both reason and
    // message.
    if (!failures.empty()) {
      add_place(line, failures.front());
      // A failed case's line had no message of its own, but for the outcome's.
      if (outcome.kind != OutcomeKind::FailedWithMessage) line.string("message", failures.front().message);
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
    // A failed write is returned in place of the verdict, so the caller gets true or false only
    // once the summary line has gone out.
    if (const std::error_code error = write_line(line)) return error;
    return tally.failed == 0;
  }

 private:
  // Both failure kinds and an exceeded time limit share the word "failed". Benchmarked would get
  // it too, but test_finished returns before asking for that kind.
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
    // A throughput of 0 counts as not measured, and the member is left out.
    if (samples.mb_per_second != 0) line.number("mib_per_second", samples.mb_per_second);
    return line;
  }

  static void add_place(JsonLine& line, const CheckFailure& failure) {
    line.string("file", failure.file).number("line", failure.line).number("column", failure.column);
  }

  // The whole line in one write; a result file's first line is its version's.
  std::error_code write_line(JsonLine& line) {
    // The format line goes out with the first event, whichever that is, so a listing and a run
    // both start with it. The flag lasts as long as the reporter, so later rounds written through
    // the same one do not repeat it.
    if (stream_ == JsonStream::ResultFile && !version_written_) {
      version_written_ = true;
      JsonLine format;
      format.string("type", "format").string("name", "gild-json-events").number("version", json_file_version);
      sink_.write(std::move(format).finish());
    }
    // finish() moves the text out of the caller's line, so a JsonLine can be written once and must
    // not be used afterwards.
    sink_.write(std::move(line).finish());
    return sink_.flush();
  }

  ConsoleSink sink_;
  JsonStream stream_;
  bool version_written_ = false;
};

}  // namespace

std::unique_ptr<Reporter> make_json_reporter(ConsoleSink sink, JsonStream stream) {
  return std::make_unique<JsonReporter>(std::move(sink), stream);
}

}  // namespace gild
