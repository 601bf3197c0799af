// The execution loop and the console driver with real worker threads and a
// recording reporter.
#include "run_loop.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "console_driver.hpp"
#include "execution.hpp"
#include "gild/failure.hpp"
#include "log_file.hpp"
#include "reporter.hpp"
#include "shuffle.hpp"

namespace {

using namespace std::chrono_literals;
using gild::CaseEntry;
using gild::OutcomeKind;
using gild::RunSettings;
using gild::TestEntry;

const char* kind_word(OutcomeKind kind) {
  switch (kind) {
    case OutcomeKind::Passed: return "Passed";
    case OutcomeKind::Failed: return "Failed";
    case OutcomeKind::FailedWithMessage: return "FailedWithMessage";
    case OutcomeKind::Ignored: return "Ignored";
    case OutcomeKind::Benchmarked: return "Benchmarked";
    case OutcomeKind::TimeLimitExceeded: return "TimeLimitExceeded";
  }
  return "?";
}

// Records every operation as one line; can fail the n-th operation and can
// run a hook after each one (to let blocked cases go on).
class RecordingReporter final : public gild::Reporter {
 public:
  std::vector<std::string> calls;
  std::vector<gild::TestOutcome> outcomes;
  std::optional<std::size_t> fail_at;  // index into calls
  std::function<void(const std::string&)> after_call;

  std::error_code listing_started() override { return note("listing_started"); }
  std::error_code test_listed(const TestEntry& entry, std::string_view kind) override {
    return note("listed " + std::string(entry.name) + " " + std::string(kind));
  }
  std::error_code listing_finished(const gild::ListingTally&) override { return note("listing_finished"); }
  std::error_code run_started(std::size_t count, std::optional<std::uint64_t> seed) override {
    return note("run_started " + std::to_string(count) + " " + (seed ? std::to_string(*seed) : "none"));
  }
  std::error_code test_started(const CaseEntry& entry) override {
    return note("started " + std::string(entry.entry.name) + (entry.runs_as_benchmark() ? " padded" : ""));
  }
  std::error_code test_timeout(const CaseEntry& entry) override {
    return note("timeout " + std::string(entry.entry.name));
  }
  std::error_code test_finished(const CaseEntry& entry, const gild::TestOutcome& outcome,
                                std::optional<gild::Duration>, std::string_view,
                                const gild::RunTally&) override {
    outcomes.push_back(outcome);
    return note("finished " + std::string(entry.entry.name) + " " + kind_word(outcome.kind));
  }
  gild::Expected<bool> run_finished(const gild::RunTally& tally) override {
    if (const std::error_code error = note("run_finished")) return error;
    return tally.failed == 0;
  }

 private:
  std::error_code note(std::string call) {
    const bool failing = fail_at && calls.size() == *fail_at;
    calls.push_back(call);
    if (failing) return std::make_error_code(std::errc::broken_pipe);
    if (after_call) after_call(call);
    return {};
  }
};

// A gate that cases wait at until a test opens it.
class Gate {
 public:
  // Notifies under the lock: a waiter that goes on to destroy the gate cannot
  // get past the lock before the opener is done with it.
  void open() {
    std::lock_guard lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }
  void close() {
    std::lock_guard lock(mutex_);
    open_ = false;
  }
  void wait() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return open_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool open_ = false;
};

Gate first_gate;
Gate second_gate;
Gate abandoned_done;
std::atomic<int> calls_made{0};
constexpr auto short_mark = 50ms;

void passes() { ++calls_made; }
// For runs that may abandon their cases: touches nothing a later test reads.
void does_nothing() {}
void fails() {
  ++calls_made;
  gild::fail("failing on purpose");
}
void waits_at_first_gate() { first_gate.wait(); }
void waits_then_signals() {
  first_gate.wait();
  abandoned_done.open();
}
void runs_past_the_mark() {
  first_gate.wait();  // opened by the reporter when the timeout arrives
  std::this_thread::sleep_for(3 * short_mark);
}
void sleeps_past_the_mark() { std::this_thread::sleep_for(3 * short_mark); }
void bench_body(gild::Bencher& bencher) {
  ++calls_made;
  bencher.iter([] { return 1; });
}

TestEntry row(std::string_view name, gild::EntryFunction run) {
  TestEntry entry;
  entry.name = name;
  entry.source_path = "tests/unit/run_loop_test.cpp";
  entry.start_line = 1;
  entry.start_col = 1;
  entry.run = run;
  return entry;
}

// The long-running mark stays at its real 60 seconds unless a test is about it.
gild::RunEnd drive(const RunSettings& settings, const std::vector<TestEntry>& entries, RecordingReporter& reporter,
                   std::size_t workers, gild::LogFile* log = nullptr, gild::Duration mark = 60s) {
  return gild::drive_run(settings, entries, reporter, log, gild::LoopConfig{workers, mark});
}

RunSettings quiet_settings() {
  RunSettings settings;
  settings.no_capture = false;
  return settings;
}

class RunLoop : public testing::Test {
 protected:
  void SetUp() override {
    first_gate.close();
    second_gate.close();
    abandoned_done.close();
    calls_made = 0;
  }
};

TEST_F(RunLoop, OneWorkerAlternatesInSelectionOrder) {
  const std::vector<TestEntry> entries = {row("a", gild::test<passes>()), row("b", gild::test<fails>()),
                                          row("c", gild::test<passes>())};
  RecordingReporter reporter;
  const gild::RunEnd end = drive(quiet_settings(), entries, reporter, 1);
  ASSERT_TRUE(end.succeeded.has_value());
  EXPECT_FALSE(*end.succeeded);
  EXPECT_EQ(end.abandoned, 0u);
  EXPECT_EQ(reporter.calls, (std::vector<std::string>{"run_started 3 none", "started a", "finished a Passed",
                                                       "started b", "finished b Failed", "started c",
                                                       "finished c Passed", "run_finished"}));
}

TEST_F(RunLoop, SeveralWorkersStartUpToNThenReportInCompletionOrder) {
  // a waits until b's result has been reported, so b finishes first.
  const std::vector<TestEntry> entries = {row("a", gild::test<waits_at_first_gate>()),
                                          row("b", gild::test<passes>()), row("c", gild::test<passes>())};
  RecordingReporter reporter;
  reporter.after_call = [](const std::string& call) {
    if (call == "finished b Passed") first_gate.open();
  };
  const gild::RunEnd end = drive(quiet_settings(), entries, reporter, 2);
  ASSERT_TRUE(end.succeeded.has_value());
  EXPECT_TRUE(*end.succeeded);
  ASSERT_EQ(reporter.calls.size(), 8u);
  EXPECT_EQ(std::vector<std::string>(reporter.calls.begin(), reporter.calls.begin() + 4),
            (std::vector<std::string>{"run_started 3 none", "started a", "started b", "finished b Passed"}));
  // c starts as soon as b's slot is free; a and c then finish in either order.
  EXPECT_EQ(reporter.calls[4], "started c");
  EXPECT_EQ(reporter.calls.back(), "run_finished");
}

TEST_F(RunLoop, FilteredOutAndTheSeedReachTheDriver) {
  const std::vector<TestEntry> entries = {row("alpha", gild::test<passes>()), row("beta", gild::test<passes>()),
                                          row("gamma", gild::test<passes>()), row("delta", gild::test<passes>())};
  RunSettings settings = quiet_settings();
  settings.skip = {"beta"};
  settings.shuffle_seed = 42;
  std::vector<std::string_view> expected = {"alpha", "gamma", "delta"};
  gild::shuffle_order(42, expected, [](std::string_view name) { return name; });

  std::vector<gild::RunEvent> seen;
  const gild::LoopEnd end = gild::run_execution_loop(settings, entries, gild::LoopConfig{1},
                                                     [&](gild::RunEvent&& event) {
                                                       seen.push_back(std::move(event));
                                                       return std::error_code{};
                                                     });
  EXPECT_FALSE(end.error);
  ASSERT_EQ(seen.size(), 2u + 2 * expected.size());
  EXPECT_EQ(std::get<gild::FilteredOut>(seen[0]).count, 1u);
  EXPECT_EQ(std::get<gild::RunStart>(seen[1]).count, 3u);
  EXPECT_EQ(std::get<gild::RunStart>(seen[1]).seed, 42u);
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(std::get<gild::CaseStarted>(seen[2 + 2 * i]).entry.entry.name, expected[i]);
    const gild::FinishedTest& record = std::get<gild::CaseFinished>(seen[3 + 2 * i]).record;
    EXPECT_EQ(record.entry.entry.name, expected[i]);
    // Ids are selection positions taken before the shuffle.
    const std::size_t position = expected[i] == "alpha" ? 0 : expected[i] == "gamma" ? 1 : 2;
    EXPECT_EQ(record.id, position);
  }
}

TEST_F(RunLoop, EmptySelectionStillStartsAndFinishesTheRun) {
  const std::vector<TestEntry> entries = {row("a", gild::test<passes>())};
  RunSettings settings = quiet_settings();
  settings.filters = {"nothing"};
  RecordingReporter reporter;
  const gild::RunEnd end = drive(settings, entries, reporter, 4);
  ASSERT_TRUE(end.succeeded.has_value());
  EXPECT_TRUE(*end.succeeded);
  EXPECT_EQ(reporter.calls, (std::vector<std::string>{"run_started 0 none", "run_finished"}));
}

TEST_F(RunLoop, FailFastWithOneWorkerStartsNothingAfterTheFailure) {
  const std::vector<TestEntry> entries = {row("a", gild::test<passes>()), row("b", gild::test<fails>()),
                                          row("c", gild::test<passes>()), row("d", gild::test<passes>())};
  RunSettings settings = quiet_settings();
  settings.fail_fast = true;
  RecordingReporter reporter;
  const gild::RunEnd end = drive(settings, entries, reporter, 1);
  ASSERT_TRUE(end.succeeded.has_value());
  EXPECT_FALSE(*end.succeeded);
  EXPECT_EQ(end.abandoned, 0u);
  EXPECT_EQ(calls_made.load(), 2);
  EXPECT_EQ(reporter.calls, (std::vector<std::string>{"run_started 4 none", "started a", "finished a Passed",
                                                       "started b", "finished b Failed", "run_finished"}));
}

TEST_F(RunLoop, FailFastIgnoresIgnoredAndPassedOutcomes) {
  TestEntry ignored = row("b", gild::test<fails>());
  ignored.ignore = true;
  const std::vector<TestEntry> entries = {row("a", gild::test<passes>()), ignored, row("c", gild::test<passes>())};
  RunSettings settings = quiet_settings();
  settings.fail_fast = true;
  RecordingReporter reporter;
  const gild::RunEnd end = drive(settings, entries, reporter, 1);
  ASSERT_TRUE(end.succeeded.has_value());
  EXPECT_TRUE(*end.succeeded);
  EXPECT_EQ(calls_made.load(), 2);
  EXPECT_EQ(reporter.calls.size(), 8u);
}

TEST_F(RunLoop, FailFastWithSeveralWorkersAbandonsCasesInFlight) {
  const std::vector<TestEntry> entries = {row("a", gild::test<waits_then_signals>()),
                                          row("b", gild::test<fails>()), row("c", gild::test<passes>())};
  RunSettings settings = quiet_settings();
  settings.fail_fast = true;
  RecordingReporter reporter;
  const gild::RunEnd end = drive(settings, entries, reporter, 2);
  ASSERT_TRUE(end.succeeded.has_value());
  EXPECT_FALSE(*end.succeeded);
  EXPECT_EQ(end.abandoned, 1u);
  EXPECT_EQ(reporter.calls, (std::vector<std::string>{"run_started 3 none", "started a", "started b",
                                                       "finished b Failed", "run_finished"}));
  // Let the abandoned worker end before the next test reuses the gates.
  first_gate.open();
  abandoned_done.wait();
}

TEST_F(RunLoop, LongRunningCaseGetsExactlyOneTimeoutWithSeveralWorkers) {
  const std::vector<TestEntry> entries = {row("slow", gild::test<runs_past_the_mark>())};
  RecordingReporter reporter;
  reporter.after_call = [](const std::string& call) {
    if (call == "timeout slow") first_gate.open();
  };
  const gild::RunEnd end = drive(quiet_settings(), entries, reporter, 2, nullptr, short_mark);
  ASSERT_TRUE(end.succeeded.has_value());
  EXPECT_EQ(reporter.calls, (std::vector<std::string>{"run_started 1 none", "started slow", "timeout slow",
                                                       "finished slow Passed", "run_finished"}));
}

// quick's deadline passes after it has finished, while slow still runs: only
// slow is reported.
TEST_F(RunLoop, FinishedCasesGetNoTimeout) {
  const std::vector<TestEntry> entries = {row("quick", gild::test<passes>()),
                                          row("slow", gild::test<waits_at_first_gate>())};
  RecordingReporter reporter;
  reporter.after_call = [](const std::string& call) {
    if (call.starts_with("timeout ")) first_gate.open();
  };
  const gild::RunEnd end = drive(quiet_settings(), entries, reporter, 2, nullptr, short_mark);
  ASSERT_TRUE(end.succeeded.has_value());
  EXPECT_EQ(reporter.calls,
            (std::vector<std::string>{"run_started 2 none", "started quick", "started slow", "finished quick Passed",
                                      "timeout slow", "finished slow Passed", "run_finished"}));
}

TEST_F(RunLoop, OneWorkerNeverReportsTimeouts) {
  const std::vector<TestEntry> entries = {row("slow", gild::test<sleeps_past_the_mark>())};
  RecordingReporter reporter;
  const gild::RunEnd end = drive(quiet_settings(), entries, reporter, 1, nullptr, short_mark);
  ASSERT_TRUE(end.succeeded.has_value());
  EXPECT_EQ(reporter.calls, (std::vector<std::string>{"run_started 1 none", "started slow",
                                                       "finished slow Passed", "run_finished"}));
}

TEST_F(RunLoop, WithoutRunTestsEveryCaseIsIgnoredUnrun) {
  const std::vector<TestEntry> entries = {row("a", gild::test<passes>()), row("b", gild::test<fails>())};
  RunSettings settings = quiet_settings();
  settings.run_tests = false;
  settings.run_benchmarks = true;
  const struct {
    std::size_t workers;
    std::vector<std::string> calls;
  } table[] = {
      {1,
       {"run_started 2 none", "started a", "finished a Ignored", "started b", "finished b Ignored", "run_finished"}},
      {3,
       {"run_started 2 none", "started a", "started b", "finished a Ignored", "finished b Ignored", "run_finished"}},
  };
  for (const auto& row_case : table) {
    RecordingReporter reporter;
    const gild::RunEnd end = drive(settings, entries, reporter, row_case.workers);
    ASSERT_TRUE(end.succeeded.has_value());
    EXPECT_TRUE(*end.succeeded);
    EXPECT_EQ(calls_made.load(), 0);
    EXPECT_EQ(reporter.calls, row_case.calls) << row_case.workers << " workers";
  }
}

TEST_F(RunLoop, BenchmarksRunAfterTheCasesWithPaddedNames) {
  const std::vector<TestEntry> entries = {row("a_bench", gild::bench<bench_body>()),
                                          row("b_test", gild::test<passes>())};
  RunSettings settings = quiet_settings();
  settings.run_benchmarks = true;
  RecordingReporter reporter;
  const gild::RunEnd end = drive(settings, entries, reporter, 2);
  ASSERT_TRUE(end.succeeded.has_value());
  EXPECT_TRUE(*end.succeeded);
  EXPECT_EQ(reporter.calls,
            (std::vector<std::string>{"run_started 2 none", "started b_test", "finished b_test Passed",
                                      "started a_bench padded", "finished a_bench Benchmarked", "run_finished"}));
}

TEST_F(RunLoop, WithoutBenchModeABenchmarkRunsOnceAsACase) {
  const std::vector<TestEntry> entries = {row("a_bench", gild::bench<bench_body>()),
                                          row("b_test", gild::test<passes>())};
  RecordingReporter reporter;
  const gild::RunEnd end = drive(quiet_settings(), entries, reporter, 1);
  ASSERT_TRUE(end.succeeded.has_value());
  EXPECT_EQ(calls_made.load(), 2);
  EXPECT_EQ(reporter.calls, (std::vector<std::string>{"run_started 2 none", "started a_bench",
                                                       "finished a_bench Passed", "started b_test",
                                                       "finished b_test Passed", "run_finished"}));
}

// An error of the reporter ends the run at once: nothing further is started
// or reported and run_finished is not called.
TEST_F(RunLoop, ReporterErrorEndsTheRun) {
  const std::vector<TestEntry> entries = {row("a", gild::test<does_nothing>()),
                                          row("b", gild::test<does_nothing>())};
  const struct {
    std::size_t fail_at;
    std::size_t workers;
  } table[] = {{0, 1}, {1, 1}, {2, 1}, {0, 2}, {2, 2}, {4, 1}};
  for (const auto& row_case : table) {
    RecordingReporter reporter;
    reporter.fail_at = row_case.fail_at;
    const gild::RunEnd end = drive(quiet_settings(), entries, reporter, row_case.workers);
    ASSERT_FALSE(end.succeeded.has_value()) << row_case.fail_at;
    EXPECT_EQ(end.succeeded.error(), std::make_error_code(std::errc::broken_pipe));
    EXPECT_EQ(reporter.calls.size(), row_case.fail_at + 1) << "fail at " << row_case.fail_at;
  }
}

class TempFile {
 public:
  TempFile() {
    char pattern[] = "/tmp/gild_run_loop_XXXXXX";
    const int fd = ::mkstemp(pattern);
    if (fd >= 0) ::close(fd);
    path_ = pattern;
  }
  ~TempFile() { std::filesystem::remove(path_); }
  const std::filesystem::path& path() const { return path_; }
  std::string contents() const {
    std::ifstream in(path_, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

 private:
  std::filesystem::path path_;
};

TEST_F(RunLoop, LogFileGetsOneLinePerFinishedCase) {
  TestEntry ignored_plain = row("d_ignored", gild::test<passes>());
  ignored_plain.ignore = true;
  TestEntry ignored_reason = row("e_ignored", gild::test<passes>());
  ignored_reason.ignore = true;
  ignored_reason.ignore_message = "needs network";
  TestEntry must_fail = row("c_must_fail", gild::test<passes>());
  must_fail.should_fail = gild::ShouldFail::Yes();
  const std::vector<TestEntry> entries = {row("a", gild::test<passes>()), row("b", gild::test<fails>()), must_fail,
                                          ignored_plain, ignored_reason};
  TempFile file;
  gild::Expected<gild::LogFile> log = gild::LogFile::create(file.path());
  ASSERT_TRUE(log.has_value());
  RecordingReporter reporter;
  const gild::RunEnd end = drive(quiet_settings(), entries, reporter, 1, &log.value());
  ASSERT_TRUE(end.succeeded.has_value());
  ASSERT_EQ(reporter.outcomes.size(), 5u);
  ASSERT_EQ(reporter.outcomes[2].kind, OutcomeKind::FailedWithMessage);
  EXPECT_EQ(file.contents(), "ok a\nfailed b\nfailed: " + reporter.outcomes[2].message +
                                 " c_must_fail\nignored d_ignored\nignored: needs network e_ignored\n");
}

TEST_F(RunLoop, LogWriteErrorSkipsTheReporterAndTheTally) {
  gild::Expected<gild::LogFile> log = gild::LogFile::create("/dev/full");
  ASSERT_TRUE(log.has_value());
  const std::vector<TestEntry> entries = {row("a", gild::test<passes>())};
  RecordingReporter reporter;
  const gild::RunEnd end = drive(quiet_settings(), entries, reporter, 1, &log.value());
  ASSERT_FALSE(end.succeeded.has_value());
  EXPECT_EQ(end.succeeded.error(), std::error_code(ENOSPC, std::system_category()));
  EXPECT_EQ(reporter.calls, (std::vector<std::string>{"run_started 1 none", "started a"}));
}

gild::FinishedTest finished(std::string_view name, gild::TestOutcome outcome,
                            std::optional<gild::Duration> exec_time = {}) {
  gild::FinishedTest record;
  record.entry.entry.name = name;
  record.outcome = std::move(outcome);
  record.exec_time = exec_time;
  return record;
}

TEST(WorkerCheck, OnlyAPassFollowedByAThreadFailureChanges) {
  struct Case {
    gild::TestOutcome outcome;
    bool thread_failed;
    OutcomeKind expected;
  };
  const Case cases[] = {
      {gild::TestOutcome::passed(), true, OutcomeKind::FailedWithMessage},
      {gild::TestOutcome::passed(), false, OutcomeKind::Passed},
      {gild::TestOutcome::failed(), true, OutcomeKind::Failed},
      {gild::TestOutcome::ignored(), true, OutcomeKind::Ignored},
      {gild::TestOutcome::time_limit_exceeded(), true, OutcomeKind::TimeLimitExceeded},
      {gild::TestOutcome::failed_with_message("own text"), true, OutcomeKind::FailedWithMessage},
  };
  for (const Case& c : cases) {
    gild::TestOutcome outcome = c.outcome;
    gild::apply_worker_end(c.thread_failed, outcome);
    EXPECT_EQ(outcome.kind, c.expected);
    if (c.outcome.kind == OutcomeKind::Passed && c.thread_failed) {
      EXPECT_EQ(outcome.message, "test thread failed after the test reported success");
    } else {
      EXPECT_EQ(outcome.message, c.outcome.message);
    }
  }
}

TEST(LogLine, WordsAndTimes) {
  gild::FinishedTest ignored_with_message = finished("i", gild::TestOutcome::ignored());
  ignored_with_message.entry.entry.ignore_message = "why";
  const struct {
    gild::FinishedTest record;
    const char* line;
  } table[] = {
      {finished("t", gild::TestOutcome::passed()), "ok t\n"},
      {finished("t", gild::TestOutcome::passed(), 1250ms), "ok t <1.250s>\n"},
      {finished("t", gild::TestOutcome::passed(), 4999999ns), "ok t <0.005s>\n"},
      {finished("t", gild::TestOutcome::passed(), 0ns), "ok t <0.000s>\n"},
      {finished("t", gild::TestOutcome::failed()), "failed t\n"},
      {finished("t", gild::TestOutcome::failed_with_message("no\nway")), "failed: no\nway t\n"},
      {finished("t", gild::TestOutcome::ignored()), "ignored t\n"},
      {ignored_with_message, "ignored: why i\n"},
      {finished("t", gild::TestOutcome::time_limit_exceeded(), 2s), "failed (time limit exceeded) t <2.000s>\n"},
      // A measurement reads as the report's benchmark text.
      {finished("b", gild::TestOutcome::benchmarked({1234, 1000, 1500, 0, 0})),
       "      1,234.00 ns/iter (+/- 500.00) b\n"},
      {finished("b", gild::TestOutcome::benchmarked({7, 7, 7, 0, 12})), "          7.00 ns/iter (+/- 0.00) = 12 MB/s b\n"},
  };
  for (const auto& row_case : table) EXPECT_EQ(gild::log_line(row_case.record), row_case.line);
}

// The driver keeps the tally: lists in completion order, and the message of a
// FailedWithMessage case appended to its output after "note: ".
TEST(ConsoleDriver, TallyFollowsOutcomes) {
  RecordingReporter reporter;
  gild::ConsoleDriver driver(reporter, nullptr, true);
  gild::FinishedTest with_output = finished("m", gild::TestOutcome::failed_with_message("the message"));
  with_output.captured_output = "printed\n";
  gild::BenchSamples samples{5, 1, 9, 0, 0};
  const std::vector<gild::FinishedTest> records = {
      finished("p", gild::TestOutcome::passed()),   finished("f", gild::TestOutcome::failed()),
      with_output,                                  finished("i", gild::TestOutcome::ignored()),
      finished("b", gild::TestOutcome::benchmarked(samples)),
      finished("t", gild::TestOutcome::time_limit_exceeded()),
  };
  EXPECT_FALSE(driver.handle(gild::FilteredOut{3}));
  EXPECT_FALSE(driver.handle(gild::RunStart{6, std::nullopt}));
  for (const gild::FinishedTest& record : records) EXPECT_FALSE(driver.handle(gild::CaseFinished{record}));
  const gild::RunTally& tally = driver.tally();
  EXPECT_EQ(tally.total, 6u);
  EXPECT_EQ(tally.filtered_out, 3u);
  EXPECT_EQ(tally.passed, 1u);
  EXPECT_EQ(tally.failed, 3u);
  EXPECT_EQ(tally.ignored, 1u);
  EXPECT_EQ(tally.measured, 1u);
  EXPECT_TRUE(tally.show_output);
  ASSERT_EQ(tally.failures.size(), 2u);
  EXPECT_EQ(tally.failures[0].entry.entry.name, "f");
  EXPECT_EQ(tally.failures[1].output, "printed\nnote: the message");
  ASSERT_EQ(tally.passes.size(), 1u);
  ASSERT_EQ(tally.ignores.size(), 1u);
  ASSERT_EQ(tally.time_failures.size(), 1u);
  EXPECT_EQ(tally.time_failures[0].entry.entry.name, "t");
  ASSERT_EQ(tally.metrics.count("b"), 1u);
  EXPECT_EQ(tally.metrics.at("b").median_ns, 5);
}

}  // namespace

namespace {

TEST(ColorDecision, AlwaysNeverOrTerminalWithCapture) {
  const struct {
    gild::ColorMode mode;
    bool no_capture;
    bool terminal;
    bool color;
  } table[] = {
      {gild::ColorMode::Always, true, false, true},   {gild::ColorMode::Never, false, true, false},
      {gild::ColorMode::Auto, false, true, true},     {gild::ColorMode::Auto, true, true, false},
      {gild::ColorMode::Auto, false, false, false},
  };
  for (const auto& row_case : table) {
    EXPECT_EQ(gild::use_color(row_case.mode, row_case.no_capture, row_case.terminal), row_case.color)
        << static_cast<int>(row_case.mode) << row_case.no_capture << row_case.terminal;
  }
}

std::string listing_text(gild::ReportFormat format) {
  RunSettings settings;
  settings.format = format;
  std::string out;
  std::unique_ptr<gild::Reporter> reporter = gild::make_listing_reporter(settings, gild::ConsoleSink::memory(out));
  if (!reporter) return "<no reporter>";
  TestEntry entry = row("a", gild::test<passes>());
  gild::ListingTally tally;
  tally.tests = 1;
  EXPECT_FALSE(reporter->listing_started());
  EXPECT_FALSE(reporter->test_listed(entry, "test"));
  EXPECT_FALSE(reporter->listing_finished(tally));
  return out;
}

TEST(ReporterChoice, ListingReporterByFormat) {
  EXPECT_EQ(listing_text(gild::ReportFormat::Pretty), "a: test\n\n1 test, 0 benchmarks\n");
  EXPECT_EQ(listing_text(gild::ReportFormat::Junit), "a: test\n\n1 test, 0 benchmarks\n");
  EXPECT_EQ(listing_text(gild::ReportFormat::Terse), "a: test\n");
  EXPECT_EQ(listing_text(gild::ReportFormat::Json).rfind("{ \"type\": \"suite\", \"event\": \"discovery\" }\n", 0), 0u);
}

std::string one_case_run(gild::ReportFormat format) {
  RunSettings settings;
  settings.format = format;
  std::string out;
  std::unique_ptr<gild::Reporter> reporter =
      gild::make_run_reporter(settings, gild::ConsoleSink::memory(out), false, 0, true);
  if (!reporter) return "<no reporter>";
  CaseEntry entry{row("a", gild::test<passes>()), gild::NamePadding::None};
  gild::RunTally tally;
  tally.total = 1;
  EXPECT_FALSE(reporter->run_started(1, std::nullopt));
  EXPECT_FALSE(reporter->test_started(entry));
  EXPECT_FALSE(reporter->test_finished(entry, gild::TestOutcome::passed(), std::nullopt, "", tally));
  return out;
}

TEST(ReporterChoice, RunReporterByFormat) {
  EXPECT_EQ(one_case_run(gild::ReportFormat::Pretty), "\nrunning 1 test\ntest a ... ok\n");
  EXPECT_EQ(one_case_run(gild::ReportFormat::Terse), "\nrunning 1 test\n.");
  EXPECT_EQ(one_case_run(gild::ReportFormat::Json).rfind("{ \"type\": \"suite\", \"event\": \"started\"", 0), 0u);
  EXPECT_EQ(one_case_run(gild::ReportFormat::Junit).rfind("<?xml", 0), 0u);
}

}  // namespace
