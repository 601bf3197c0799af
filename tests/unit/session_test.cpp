// The session's parts that need no worker: the report driver's order of
// reporter and tally, the log lines, and the choice of colour and reporter.
#include "session/session.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "gild/entry.hpp"
#include "report/fan_out_reporter.hpp"
#include "report/log_file.hpp"
#include "report/reporter.hpp"
#include "report/run_reporters.hpp"
#include "session/session_events.hpp"

namespace {

using namespace std::chrono_literals;
using gild::CaseEntry;
using gild::RunSettings;
using gild::TestEntry;
using gild::TestOutcome;

// Fields not set here keep their defaults; tests that need captured output or an ignore message
// add it to the returned record. The name is a view, so callers pass literals.
gild::FinishedTest finished(std::string_view name, TestOutcome outcome,
                            std::optional<gild::Duration> exec_time = {}) {
  gild::FinishedTest record;
  record.entry.name = name;
  record.outcome = std::move(outcome);
  record.exec_time = exec_time;
  return record;
}

TEST(LogLine, WordsAndTimes) {
  gild::FinishedTest ignored_with_message = finished("i", TestOutcome::ignored());
  ignored_with_message.entry.ignore_message = "why";
  // Times are rounded, not cut: 4999999ns is just under 5ms and reads 0.005. A time of zero is
  // still written, while a missing one leaves out the brackets altogether. A newline inside a
  // message is copied as it is, so one record may take two lines. In a benchmark the spread is the
  // third value less the second, 1500 - 1000 = 500, and the throughput appears only when the last
  // value is not zero.
  const struct {
    gild::FinishedTest record;
    const char* line;
  } table[] = {
      {finished("t", TestOutcome::passed()), "ok t\n"},
      {finished("t", TestOutcome::passed(), 1250ms), "ok t <1.250s>\n"},
      {finished("t", TestOutcome::passed(), 4999999ns), "ok t <0.005s>\n"},
      {finished("t", TestOutcome::passed(), 0ns), "ok t <0.000s>\n"},
      {finished("t", TestOutcome::failed()), "failed t\n"},
      {finished("t", TestOutcome::failed_with_message("no\nway")), "failed: no\nway t\n"},
      {finished("t", TestOutcome::ignored()), "ignored t\n"},
      {ignored_with_message, "ignored: why i\n"},
      {finished("t", TestOutcome::time_limit_exceeded(), 2s), "failed (time limit exceeded) t <2.000s>\n"},
      // A measurement reads as the report's benchmark text.
      {finished("b", TestOutcome::benchmarked({1234, 1000, 1500, 0, 0})),
       "      1,234.00 ns/iter (+/- 500.00) b\n"},
      {finished("b", TestOutcome::benchmarked({7, 7, 7, 0, 12})),
       "          7.00 ns/iter (+/- 0.00) = 12 MB/s b\n"},
  };
  for (const auto& row_case : table) EXPECT_EQ(gild::log_line(row_case.record), row_case.line);
}

// The word for the kind comes from the caller and not from the entry: the same entry is written
// once as a test and once as a benchmark.
TEST(LogLine, ListedEntriesByKind) {
  TestEntry entry;
  entry.name = "golden_setup";
  EXPECT_EQ(gild::listing_log_line(entry, "test"), "test golden_setup\n");
  EXPECT_EQ(gild::listing_log_line(entry, "benchmark"), "benchmark golden_setup\n");
}

// The driver keeps the tally: lists in completion order, and the message of a
// FailedWithMessage case after "note: " as the note that follows its output. A reporter
// that overrides nothing is enough here.
TEST(ReportDriver, TallyFollowsOutcomes) {
  gild::Reporter reporter;
  gild::ReportDriver driver(reporter, true);
  gild::FinishedTest with_output = finished("m", TestOutcome::failed_with_message("the message"));
  // Gives the failure both an output and a message, so that the two can be told apart in the tally
  // below.
  with_output.captured_output = "printed\n";
  gild::BenchSamples samples{5, 1, 9, 0, 0};
  const std::vector<gild::FinishedTest> records = {
      finished("p", TestOutcome::passed()),
      finished("f", TestOutcome::failed()),
      with_output,
      finished("i", TestOutcome::ignored()),
      finished("b", TestOutcome::benchmarked(samples)),
      finished("t", TestOutcome::time_limit_exceeded()),
  };
  // handle returns an error code, so false means that the event was reported without a failure.
  // The filtered count arrives before the run starts and has to survive that event.
  EXPECT_FALSE(driver.handle(gild::FilteredOut{3}));
  EXPECT_FALSE(driver.handle(gild::RunStart{6, std::nullopt}));
  for (const gild::FinishedTest& record : records) EXPECT_FALSE(driver.handle(gild::CaseFinished{record}));
  const gild::RunTally& tally = driver.tally();
  EXPECT_EQ(tally.total, 6u);
  EXPECT_EQ(tally.filtered_out, 3u);
  EXPECT_EQ(tally.passed, 1u);
  // The plain failure, the failure with a message and the exceeded time limit all count as failed.
  // The lists split them: two are in failures and the third is in time_failures alone, so
  // failures.size() is not the number of failed cases.
  EXPECT_EQ(tally.failed, 3u);
  EXPECT_EQ(tally.ignored, 1u);
  EXPECT_EQ(tally.measured, 1u);
  EXPECT_TRUE(tally.show_output);
  ASSERT_EQ(tally.failures.size(), 2u);
  EXPECT_EQ(tally.failures[0].entry.name, "f");
  // Output and note are kept apart and only read as one text when joined. The captured output ends
  // in its own newline, so the note starts on a new line.
  EXPECT_EQ(tally.failures[1].output + tally.failures[1].note, "printed\nnote: the message");
  EXPECT_EQ(tally.failures[1].note, "note: the message");
  // The passed case is held because the driver was built to show output; without that, this
  // reporter would leave the list empty.
  ASSERT_EQ(tally.passes.size(), 1u);
  ASSERT_EQ(tally.ignores.size(), 1u);
  ASSERT_EQ(tally.time_failures.size(), 1u);
  EXPECT_EQ(tally.time_failures[0].entry.name, "t");
  // Metrics are looked up by the case's name.
  ASSERT_EQ(tally.metrics.count("b"), 1u);
  EXPECT_EQ(tally.metrics.at("b").median_ns, 5);
  EXPECT_FALSE(driver.error());
}

// Notes the tally each case is reported with; fails the case named "broken".
class TallyWatcher final : public gild::Reporter {
 public:
  // Grows by one with each call, so its length also tells how many cases reached the reporter.
  std::vector<std::size_t> passed_before;

  std::error_code test_finished(const gild::FinishedTest& record, const gild::RunTally& tally) override {
    passed_before.push_back(tally.passed);
    if (record.entry.name == "broken") return std::make_error_code(std::errc::broken_pipe);
    return {};
  }
};

// test_finished sees the tally without its own case; a failed operation leaves
// the tally as it was, and the driver keeps that first error: nothing more is
// reported.
TEST(ReportDriver, ReporterSeesTheTallyBeforeTheCaseAndAnErrorIsKept) {
  // The reporter sees 0 passes at "a", 1 at "b" and 2 at "broken". That last call fails, so its
  // case is not counted and the tally stays at 2. For "c" the driver hands back the error it kept
  // without calling the reporter, so there is no fourth number in passed_before.
  TallyWatcher reporter;
  gild::ReportDriver driver(reporter, false);
  EXPECT_FALSE(driver.handle(gild::CaseFinished{finished("a", TestOutcome::passed())}));
  EXPECT_FALSE(driver.handle(gild::CaseFinished{finished("b", TestOutcome::passed())}));
  const std::error_code broken = std::make_error_code(std::errc::broken_pipe);
  EXPECT_EQ(driver.handle(gild::CaseFinished{finished("broken", TestOutcome::passed())}), broken);
  EXPECT_EQ(driver.handle(gild::CaseFinished{finished("c", TestOutcome::passed())}), broken);
  EXPECT_EQ(driver.error(), broken);
  EXPECT_EQ(reporter.passed_before, (std::vector<std::size_t>{0, 1, 2}));
  EXPECT_EQ(driver.tally().passed, 2u);
}

// A passed case is kept (its record in `passes` and `completed`) only where a
// report reads it: a report of every case (JUnit, alone or beside another) or
// shown output. Otherwise it is only counted; other outcomes are always kept.
TEST(ReportDriver, KeepsPassedCasesOnlyForAReportThatReadsThem) {
  struct EveryCase final : gild::Reporter {
    // This answer is the only thing that sets it apart from the base reporter, whose own answer
    // leaves passed cases uncounted in the lists.
    bool reads_every_case() const override { return true; }
  };
  // The fan-out reporter owns those it is given. One child that reads every case is enough to make
  // the whole group need them, even beside a child that does not.
  const auto fan_out = [](bool with_every_case) {
    std::vector<std::unique_ptr<gild::Reporter>> reporters;
    reporters.push_back(std::make_unique<gild::Reporter>());
    if (with_every_case) reporters.push_back(std::make_unique<EveryCase>());
    return std::make_unique<gild::FanOutReporter>(std::move(reporters));
  };
  const struct {
    std::unique_ptr<gild::Reporter> reporter;
    bool show_output;
    std::size_t kept_passes;
  } table[] = {
      {std::make_unique<gild::Reporter>(), false, 0},
      {std::make_unique<gild::Reporter>(), true, 2},
      {std::make_unique<EveryCase>(), false, 2},
      {fan_out(false), false, 0},
      {fan_out(true), false, 2},
  };
  for (const auto& row : table) {
    // The driver works on a reporter owned by the table, which outlives each driver made in this
    // loop.
    gild::ReportDriver driver(*row.reporter, row.show_output);
    for (const char* name : {"a", "b"}) {
      EXPECT_FALSE(driver.handle(gild::CaseFinished{finished(name, TestOutcome::passed())}));
    }
    EXPECT_FALSE(driver.handle(gild::CaseFinished{finished("f", TestOutcome::failed())}));
    const gild::RunTally& tally = driver.tally();
    EXPECT_EQ(tally.passed, 2u);
    EXPECT_EQ(tally.passes.size(), row.kept_passes) << row.show_output;
    // The failed case is held whatever the reporter, hence the one extra. Entries of completed are
    // resolved through case_at, and the last of them must lead to "f", the case finished last.
    ASSERT_EQ(tally.completed.size(), row.kept_passes + 1);
    EXPECT_EQ(tally.case_at(tally.completed.back()).entry.name, "f");
  }
}

TEST(ColorDecision, AlwaysNeverOrTerminalWithCaptureAndNoNoColor) {
  // Always and Never decide alone, whatever the other columns say. Auto needs all three conditions
  // at once, and each Auto row without colour breaks just one of them: capture is off, there is no
  // terminal, or colour is refused.
  const struct {
    gild::ColorMode mode;
    bool no_capture;
    bool terminal;
    bool no_color;
    bool color;
  } table[] = {
      {gild::ColorMode::Always, true, false, false, true},
      {gild::ColorMode::Never, false, true, false, false},
      {gild::ColorMode::Auto, false, true, false, true},
      {gild::ColorMode::Auto, true, true, false, false},
      {gild::ColorMode::Auto, false, false, false, false},
      {gild::ColorMode::Auto, false, true, true, false},
      {gild::ColorMode::Always, false, true, true, true},
      {gild::ColorMode::Never, false, true, true, false},
  };
  for (const auto& row_case : table) {
    EXPECT_EQ(gild::use_color(row_case.mode, row_case.no_capture, row_case.terminal, row_case.no_color),
              row_case.color)
        << static_cast<int>(row_case.mode) << row_case.no_capture << row_case.terminal << row_case.no_color;
  }
}

void passes() {}

TestEntry row(std::string_view name) {
  TestEntry entry;
  entry.name = name;
  entry.run = gild::test<passes>();
  return entry;
}

// Plays the part of a session that lists one test and returns what was printed. The sink writes
// into out, which is declared before the reporter and so is still there when the reporter is
// destroyed.
std::string listing_text(gild::ReportFormat format) {
  RunSettings settings;
  settings.format = format;
  std::string out;
  std::unique_ptr<gild::Reporter> reporter =
      gild::make_listing_reporter(settings, gild::ConsoleSink::memory(out));
  // A format without a reporter shows up as a failed comparison and not as a null dereference.
  if (!reporter) return "<no reporter>";
  TestEntry entry = row("a");
  gild::ListingTally tally;
  tally.tests = 1;
  EXPECT_FALSE(reporter->listing_started());
  EXPECT_FALSE(reporter->test_listed(entry, "test"));
  EXPECT_FALSE(reporter->listing_finished(tally));
  return out;
}

// Junit has no listing of its own here and prints the same text as Pretty. Terse leaves out the
// summary.
TEST(ReporterChoice, ListingReporterByFormat) {
  EXPECT_EQ(listing_text(gild::ReportFormat::Pretty), "a: test\n\n1 test, 0 benchmarks\n");
  EXPECT_EQ(listing_text(gild::ReportFormat::Junit), "a: test\n\n1 test, 0 benchmarks\n");
  EXPECT_EQ(listing_text(gild::ReportFormat::Terse), "a: test\n");
  // Searching backwards from position 0 can only match at the start, so a result of 0 means that
  // the text begins with this line.
  EXPECT_EQ(
      listing_text(gild::ReportFormat::Json).rfind("{ \"type\": \"suite\", \"event\": \"discovery\" }\n", 0),
      0u);
}

// Reports a single passed case and stops before the run is finished, so the text is that of a
// report still open. That is why the Json and Junit forms are compared by their beginning only.
std::string one_case_run(gild::ReportFormat format) {
  RunSettings settings;
  settings.format = format;
  std::string out;
  std::unique_ptr<gild::Reporter> reporter =
      gild::make_run_reporter(settings, gild::ConsoleSink::memory(out), false, 0, true);
  if (!reporter) return "<no reporter>";
  const CaseEntry entry{row("a"), gild::NamePadding::None};
  gild::RunTally tally;
  // There is no ReportDriver here to fill the tally, so the total is set by hand. The passed count
  // is left alone, matching what a reporter sees before its case is counted.
  tally.total = 1;
  EXPECT_FALSE(reporter->run_started(1, std::nullopt));
  EXPECT_FALSE(reporter->test_started(entry));
  EXPECT_FALSE(
      reporter->test_finished(gild::FinishedTest{0, entry, TestOutcome::passed(), std::nullopt, ""}, tally));
  return out;
}

TEST(ReporterChoice, RunReporterByFormat) {
  EXPECT_EQ(one_case_run(gild::ReportFormat::Pretty), "\nrunning 1 test\ntest a ... ok\n");
  // In Terse a passed case is one dot with no newline after it.
  EXPECT_EQ(one_case_run(gild::ReportFormat::Terse), "\nrunning 1 test\n.");
  EXPECT_EQ(one_case_run(gild::ReportFormat::Json).rfind("{ \"type\": \"suite\", \"event\": \"started\"", 0),
            0u);
  EXPECT_EQ(one_case_run(gild::ReportFormat::Junit).rfind("<?xml", 0), 0u);
}

}  // namespace
