// The execution loop driven through the session's drive_run, with real worker
// threads and a recording reporter.
#include "session/run_loop.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "case/judge.hpp"
#include "gild/fail.hpp"
#include "no_room_to_write.hpp"
#include "options/shuffle.hpp"
#include "report/fan_out_reporter.hpp"
#include "report/log_file.hpp"
#include "report/reporter.hpp"
#include "session/session.hpp"

namespace {

using namespace std::chrono_literals;
using gild::CaseEntry;
using gild::OutcomeKind;
using gild::RunSettings;
using gild::TestEntry;

// The words returned here become the last part of the recorded "finished" lines, so the expected
// call lists depend on these exact spellings. A value outside the listed enumerators comes back as
// "?".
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
  // Counts from zero over all operations: 0 fails run_started itself. Left unset, no operation
  // fails.
  std::optional<std::size_t> fail_at;  // index into calls
  // Runs on the thread that called the reporter, after the line is in calls, and is skipped for
  // the operation that fails. A test may open a gate from here and know that the matching call is
  // already recorded.
  std::function<void(const std::string&)> after_call;

  std::error_code listing_started() override { return note("listing_started"); }
  std::error_code test_listed(const TestEntry& entry, std::string_view kind) override {
    return note("listed " + std::string(entry.name) + " " + std::string(kind));
  }
  std::error_code listing_finished(const gild::ListingTally&) override { return note("listing_finished"); }
  std::error_code run_started(std::size_t count, std::optional<std::uint64_t> seed) override {
    // A run without a seed is written as "none", as in "run_started 3 none".
    return note("run_started " + std::to_string(count) + " " + (seed ? std::to_string(*seed) : "none"));
  }
  std::error_code test_started(const CaseEntry& entry) override {
    // The suffix marks a case that the loop runs as a benchmark. The same entry run as an ordinary
    // case gets no suffix.
    return note("started " + std::string(entry.name) + (entry.runs_as_benchmark() ? " padded" : ""));
  }
  std::error_code test_timeout(const CaseEntry& entry) override {
    return note("timeout " + std::string(entry.name));
  }
  std::error_code test_finished(const gild::FinishedTest& finished, const gild::RunTally&) override {
    // Stored before note() so that outcomes[i] belongs to the i-th "finished" line, even when that
    // operation is the one made to fail.
    outcomes.push_back(finished.outcome);
    return note("finished " + std::string(finished.entry.name) + " " + kind_word(finished.outcome.kind));
  }
  gild::Expected<bool> run_finished(const gild::RunTally& tally) override {
    // An error from note() becomes the error of the result, which is different from a run that
    // finished with the verdict false.
    if (const std::error_code error = note("run_finished")) return error;
    return tally.failed == 0;
  }

 private:
  std::error_code note(const std::string& call) {
    // Compared before the push, when the size is still the index this call is about to take. With
    // fail_at = 2, the third call is recorded and then fails, which leaves three lines in calls.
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
  // Needs no notification, since closing can release no one. It affects later waits only, so a
  // case still blocked from an earlier run stays blocked.
  void close() {
    std::lock_guard lock(mutex_);
    open_ = false;
  }
  void wait() {
    std::unique_lock lock(mutex_);
    // The predicate makes a wait on an already open gate return at once, and sends a spurious
    // wakeup back to waiting.
    changed_.wait(lock, [this] { return open_; });
  }
  bool wait_for(std::chrono::seconds limit) {
    std::unique_lock lock(mutex_);
    // Returns the state of the gate when the wait ends, so false means that it was still closed
    // after the whole limit.
    return changed_.wait_for(lock, limit, [this] { return open_; });
  }

 private:
  // Guards open_; every read and write of the flag happens with this lock held.
  std::mutex mutex_;
  std::condition_variable changed_;
  bool open_ = false;
};

// The cases are plain functions given as template arguments and can capture nothing, so they share
// the gates and counters through globals. SetUp puts these back before each test of the RunLoop
// fixture.
Gate first_gate;
Gate second_gate;
// Opened by a case as its last step, so that a test can wait for a thread the run has given up on.
Gate abandoned_done;
// Atomic because cases on several worker threads may count at the same time.
std::atomic<int> calls_made{0};
std::atomic<int> waited_for_the_next{0};
// Serves both as the long-running mark and as the hard time limit in the tests about them. Cases
// meant to overrun it sleep three times as long, 150 ms.
constexpr auto short_mark = 50ms;

void passes() { ++calls_made; }
// For runs that may abandon their cases: touches nothing a later test reads.
void does_nothing() {}
void fails() {
  // Counted before the failure is raised, so a test can tell that the body ran although the case
  // failed.
  ++calls_made;
  gild::fail("failing on purpose");
}
void waits_at_first_gate() { first_gate.wait(); }
void waits_then_signals() {
  first_gate.wait();
  // Comes after the last use of first_gate: once a test sees this gate open, the case no longer
  // needs the other one.
  abandoned_done.open();
}
void runs_past_the_mark() {
  first_gate.wait();  // opened by the reporter when the timeout arrives
  // Stays running for another 150 ms after its timeout was reported, so a loop that repeated the
  // report at each 50 ms mark would be caught doing so.
  std::this_thread::sleep_for(3 * short_mark);
}
// Waits for no gate, because it is used where no timeout report is expected and nothing would open
// one.
void sleeps_past_the_mark() { std::this_thread::sleep_for(3 * short_mark); }
// Its thread's end (a thread-local's destructor) waits until a later case
// has started: a loop that joined the thread before starting another would
// wait the whole limit.
struct WaitsForALaterCase {
  WaitsForALaterCase() = default;
  WaitsForALaterCase(const WaitsForALaterCase&) = delete;
  WaitsForALaterCase& operator=(const WaitsForALaterCase&) = delete;
  ~WaitsForALaterCase() {
    // A wait that runs out leaves the counter short, so the test fails on the count after ten
    // seconds and does not hang.
    if (second_gate.wait_for(10s)) ++waited_for_the_next;
  }
};
void ends_once_a_later_case_started() {
  // Constructed when a thread first reaches this line and destroyed when that thread exits, which
  // is after the body has returned. The wait in the destructor therefore falls between the end of
  // the case and the end of its thread.
  thread_local const WaitsForALaterCase waiter;
  ++calls_made;
}
// Leaves calls_made alone, so that the counter equals the number of waiting cases.
void lets_earlier_cases_end() { second_gate.open(); }
void bench_body(gild::Bencher& bencher) {
  // Stands outside iter(), so it counts calls of the body and not iterations of the measured
  // closure.
  ++calls_made;
  bencher.iter([] { return 1; });
}

// Fields not set here keep the defaults of TestEntry. Tests that need ignore, ignore_message or
// should_fail set them on the returned entry before copying it into their list.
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
gild::RunEnd drive(const RunSettings& settings, const std::vector<TestEntry>& entries,
                   gild::Reporter& reporter, std::size_t workers, gild::Duration mark = 60s) {
  return gild::drive_run(settings, entries, reporter, gild::LoopConfig{workers, mark});
}

// The common starting point: a test takes this copy and changes just the options it is about.
RunSettings quiet_settings() {
  RunSettings settings;
  settings.no_capture = false;
  return settings;
}

class RunLoop : public testing::Test {
 protected:
  // A gate left open by an earlier test would let a case run straight through where it should
  // block, and old counts would spoil the comparisons. Tests that drive several runs must reset
  // what they reuse between rounds themselves.
  void SetUp() override {
    first_gate.close();
    second_gate.close();
    abandoned_done.close();
    calls_made = 0;
    waited_for_the_next = 0;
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
  // With a single worker the second case cannot start before the first is reported, so the whole
  // sequence is fixed and can be compared exactly. The failure of b does not keep c from running,
  // as fail_fast is not set.
  EXPECT_EQ(reporter.calls, (std::vector<std::string>{"run_started 3 none", "started a", "finished a Passed",
                                                      "started b", "finished b Failed", "started c",
                                                      "finished c Passed", "run_finished"}));
}

// A case's record carries its thread's end already: the loop reports the case
// and starts the next without waiting for the thread to be gone.
TEST_F(RunLoop, TheNextCaseStartsWhileTheLastOnesThreadIsStillEnding) {
  const TestEntry waits_a = row("a", gild::test<ends_once_a_later_case_started>());
  const TestEntry waits_b = row("b", gild::test<ends_once_a_later_case_started>());
  const TestEntry later = row("z", gild::test<lets_earlier_cases_end>());
  // The waiting cases fill all the slots in both rows: one case for one worker, two for two. The
  // last entry can then start only once a slot is given back while its previous thread is still
  // ending.
  const struct {
    std::size_t workers;
    std::vector<TestEntry> entries;
  } rows[] = {{1, {waits_a, later}}, {2, {waits_a, waits_b, later}}};
  for (const auto& row_case : rows) {
    // The first round leaves second_gate open and the counters raised; without this reset the
    // threads of the second round would not wait at all.
    SetUp();
    // All entries but the last one wait, which gives 1 for the first row and 2 for the second.
    const int waiting_cases = static_cast<int>(row_case.entries.size()) - 1;
    RecordingReporter reporter;
    const gild::RunEnd end = drive(quiet_settings(), row_case.entries, reporter, row_case.workers);
    ASSERT_TRUE(end.succeeded.has_value());
    EXPECT_TRUE(*end.succeeded) << row_case.workers;
    EXPECT_EQ(calls_made.load(), waiting_cases) << row_case.workers;
    // Every waiting thread had ended by the time the run was over.
    EXPECT_EQ(waited_for_the_next.load(), waiting_cases) << row_case.workers;
  }
}

TEST_F(RunLoop, SeveralWorkersStartUpToNThenReportInCompletionOrder) {
  // a waits until b's result has been reported, so b finishes first.
  const std::vector<TestEntry> entries = {row("a", gild::test<waits_at_first_gate>()),
                                          row("b", gild::test<passes>()), row("c", gild::test<passes>())};
  RecordingReporter reporter;
  // The case a is held until this hook sees b reported. The test needs at least two workers: with
  // one, a would block its slot and b would never start.
  reporter.after_call = [](const std::string& call) {
    if (call == "finished b Passed") first_gate.open();
  };
  const gild::RunEnd end = drive(quiet_settings(), entries, reporter, 2);
  ASSERT_TRUE(end.succeeded.has_value());
  EXPECT_TRUE(*end.succeeded);
  // One run_started, three starts, three finishes and one run_finished.
  ASSERT_EQ(reporter.calls.size(), 8u);
  // This much of the order is fixed: both slots are filled before a result is reported, and a
  // cannot finish until the hook has run for b.
  EXPECT_EQ(std::vector<std::string>(reporter.calls.begin(), reporter.calls.begin() + 4),
            (std::vector<std::string>{"run_started 3 none", "started a", "started b", "finished b Passed"}));
  // c starts as soon as b's slot is free; a and c then finish in either order.
  EXPECT_EQ(reporter.calls[4], "started c");
  EXPECT_EQ(reporter.calls.back(), "run_finished");
}

TEST_F(RunLoop, FilteredOutAndTheSeedReachTheDriver) {
  const std::vector<TestEntry> entries = {
      row("alpha", gild::test<passes>()), row("beta", gild::test<passes>()),
      row("gamma", gild::test<passes>()), row("delta", gild::test<passes>())};
  RunSettings settings = quiet_settings();
  // Leaves three of the four entries selected and one counted as filtered out.
  settings.skip = {"beta"};
  settings.shuffle_seed = 42;
  std::vector<std::string_view> expected = {"alpha", "gamma", "delta"};
  // The expected order comes from the same shuffle with the same seed and key, so the test does
  // not depend on which order the seed 42 happens to give.
  gild::shuffle_order(42, expected, [](std::string_view name) { return name; });

  std::vector<gild::RunEvent> seen;
  // Calls the loop directly instead of through drive(), because the ids and the filtered-out count
  // do not appear in the lines of RecordingReporter.
  const std::size_t abandoned =
      gild::run_execution_loop(settings, entries, gild::LoopConfig{1}, [&](gild::RunEvent&& event) {
        seen.push_back(std::move(event));
        return std::error_code{};
      });
  EXPECT_EQ(abandoned, 0u);
  // FilteredOut and RunStart come first, then a start and a finish for each case: 2 + 2 * 3 = 8
  // events.
  ASSERT_EQ(seen.size(), 2u + 2 * expected.size());
  EXPECT_EQ(std::get<gild::FilteredOut>(seen[0]).count, 1u);
  EXPECT_EQ(std::get<gild::RunStart>(seen[1]).count, 3u);
  EXPECT_EQ(std::get<gild::RunStart>(seen[1]).seed, 42u);
  for (std::size_t i = 0; i < expected.size(); ++i) {
    // One worker keeps the two events of a case next to each other, so case i sits at 2 + 2i and 3
    // + 2i; for i = 2 these are 6 and 7.
    EXPECT_EQ(std::get<gild::CaseStarted>(seen[2 + 2 * i]).entry.name, expected[i]);
    const gild::FinishedTest& record = std::get<gild::CaseFinished>(seen[3 + 2 * i]).record;
    EXPECT_EQ(record.entry.name, expected[i]);
    // Ids are selection positions taken before the shuffle.
    const std::size_t position = expected[i] == "alpha" ? 0 : expected[i] == "gamma" ? 1 : 2;
    EXPECT_EQ(record.id, position);
  }
}

TEST_F(RunLoop, EmptySelectionStillStartsAndFinishesTheRun) {
  const std::vector<TestEntry> entries = {row("a", gild::test<passes>())};
  RunSettings settings = quiet_settings();
  // Matches no entry name, which leaves nothing to run. A run with no cases has no failures
  // either, so it still counts as a success.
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
  // The bodies of a and b were called, and those of c and d were not.
  EXPECT_EQ(calls_made.load(), 2);
  EXPECT_EQ(reporter.calls, (std::vector<std::string>{"run_started 4 none", "started a", "finished a Passed",
                                                      "started b", "finished b Failed", "run_finished"}));
}

TEST_F(RunLoop, FailFastIgnoresIgnoredAndPassedOutcomes) {
  // The body would fail if it were called, so a successful run together with a count of 2 shows
  // that the ignored case was never entered.
  TestEntry ignored = row("b", gild::test<fails>());
  ignored.ignore = true;
  const std::vector<TestEntry> entries = {row("a", gild::test<passes>()), ignored,
                                          row("c", gild::test<passes>())};
  RunSettings settings = quiet_settings();
  settings.fail_fast = true;
  RecordingReporter reporter;
  const gild::RunEnd end = drive(settings, entries, reporter, 1);
  ASSERT_TRUE(end.succeeded.has_value());
  EXPECT_TRUE(*end.succeeded);
  EXPECT_EQ(calls_made.load(), 2);
  // All three cases were started and finished: 1 + 3 + 3 + 1 calls.
  EXPECT_EQ(reporter.calls.size(), 8u);
}

TEST_F(RunLoop, FailFastWithSeveralWorkersAbandonsCasesInFlight) {
  // The case a holds one slot at the closed gate while b fails in the other. The run then ends
  // with a still in flight, which is the one abandoned case, and c is never started.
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

TEST_F(RunLoop, HardLimitCutsOffAStuckCaseAndTheRunGoesOn) {
  for (const std::size_t workers : {std::size_t{1}, std::size_t{2}}) {
    SCOPED_TRACE(workers);
    // SetUp runs once per test and not per round, so the gates opened at the end of the first
    // round have to be closed again here.
    first_gate.close();
    abandoned_done.close();
    const std::vector<TestEntry> entries = {row("stuck", gild::test<waits_then_signals>()),
                                            row("after", gild::test<passes>())};
    RunSettings settings = quiet_settings();
    // This is the limit that ends a case with a failure. The long-running mark is a separate
    // setting and stays at 60 s here, so no "timeout" line is expected.
    settings.case_timeout = short_mark;
    RecordingReporter reporter;
    const gild::RunEnd end = drive(settings, entries, reporter, workers);
    ASSERT_TRUE(end.succeeded.has_value());
    EXPECT_FALSE(*end.succeeded);
    // The stuck case counts as abandoned although it was reported as finished, because its thread
    // is still blocked at the gate when the run ends.
    EXPECT_EQ(end.abandoned, 1u);
    const std::vector<std::string> one_at_a_time = {
        "run_started 2 none", "started stuck",         "finished stuck FailedWithMessage",
        "started after",      "finished after Passed", "run_finished"};
    const std::vector<std::string> both_at_once = {"run_started 2 none",
                                                   "started stuck",
                                                   "started after",
                                                   "finished after Passed",
                                                   "finished stuck FailedWithMessage",
                                                   "run_finished"};
    if (workers == 1) {
      EXPECT_EQ(reporter.calls, one_at_a_time);
    } else {
      // Which of the two ends first depends on the machine's load.
      EXPECT_TRUE(std::is_permutation(reporter.calls.begin(), reporter.calls.end(), both_at_once.begin(),
                                      both_at_once.end()));
    }
    // Looked up by outcome and not by index, since with two workers the position of the cut-off
    // case can vary.
    const auto cut = std::find_if(reporter.outcomes.begin(), reporter.outcomes.end(),
                                  [](const gild::TestOutcome& outcome) { return outcome.is_failure(); });
    ASSERT_NE(cut, reporter.outcomes.end());
    // The limit of 50 ms is given in seconds, hence 0.05.
    EXPECT_EQ(cut->message, "the test exceeded its time limit of 0.05 s");
    // The stuck case's record comes after the run and is dropped; let its
    // thread end before the next round reuses the gates.
    first_gate.open();
    abandoned_done.wait();
  }
}

TEST_F(RunLoop, LongRunningCaseGetsExactlyOneTimeoutWithSeveralWorkers) {
  const std::vector<TestEntry> entries = {row("slow", gild::test<runs_past_the_mark>())};
  RecordingReporter reporter;
  // The case cannot finish before its timeout has been reported, because this hook is what lets it
  // go on. That fixes the order of the two lines whatever the load.
  reporter.after_call = [](const std::string& call) {
    if (call == "timeout slow") first_gate.open();
  };
  const gild::RunEnd end = drive(quiet_settings(), entries, reporter, 2, short_mark);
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
  // Reacts to a timeout for either case. If quick were wrongly reported, slow would still be
  // released, and the test would fail on the comparison instead of hanging.
  reporter.after_call = [](const std::string& call) {
    if (call.starts_with("timeout ")) first_gate.open();
  };
  // Room enough for the quick case to finish before the mark on a loaded
  // machine under a sanitizer; the slow one waits for its timeout.
  const gild::RunEnd end = drive(quiet_settings(), entries, reporter, 2, 1s);
  ASSERT_TRUE(end.succeeded.has_value());
  EXPECT_EQ(reporter.calls, (std::vector<std::string>{"run_started 2 none", "started quick", "started slow",
                                                      "finished quick Passed", "timeout slow",
                                                      "finished slow Passed", "run_finished"}));
}

TEST_F(RunLoop, OneWorkerNeverReportsTimeouts) {
  const std::vector<TestEntry> entries = {row("slow", gild::test<sleeps_past_the_mark>())};
  RecordingReporter reporter;
  // The case runs for 150 ms against a mark of 50 ms, so with more workers a timeout would be due;
  // the expected calls show none.
  const gild::RunEnd end = drive(quiet_settings(), entries, reporter, 1, short_mark);
  ASSERT_TRUE(end.succeeded.has_value());
  EXPECT_EQ(reporter.calls, (std::vector<std::string>{"run_started 1 none", "started slow",
                                                      "finished slow Passed", "run_finished"}));
}

TEST_F(RunLoop, WithoutRunTestsEveryCaseIsIgnoredUnrun) {
  const std::vector<TestEntry> entries = {row("a", gild::test<passes>()), row("b", gild::test<fails>())};
  RunSettings settings = quiet_settings();
  // Both entries are ordinary tests, so with tests switched off and benchmarks on they are
  // reported as ignored and not left out.
  settings.run_tests = false;
  settings.run_benchmarks = true;
  const struct {
    std::size_t workers;
    std::vector<std::string> calls;
  } table[] = {
      {1,
       {"run_started 2 none", "started a", "finished a Ignored", "started b", "finished b Ignored",
        "run_finished"}},
      {3,
       {"run_started 2 none", "started a", "started b", "finished a Ignored", "finished b Ignored",
        "run_finished"}},
  };
  for (const auto& row_case : table) {
    RecordingReporter reporter;
    const gild::RunEnd end = drive(settings, entries, reporter, row_case.workers);
    ASSERT_TRUE(end.succeeded.has_value());
    EXPECT_TRUE(*end.succeeded);
    // Neither body was called, which is also why the failing b does no harm to the verdict.
    EXPECT_EQ(calls_made.load(), 0);
    EXPECT_EQ(reporter.calls, row_case.calls) << row_case.workers << " workers";
  }
}

TEST_F(RunLoop, BenchmarksRunAfterTheCasesWithPaddedNames) {
  // The benchmark is listed first on purpose of the check: the expected calls put it last.
  // Although there are two workers, it starts only after b_test has been reported.
  const std::vector<TestEntry> entries = {row("a_bench", gild::bench<bench_body>()),
                                          row("b_test", gild::test<passes>())};
  RunSettings settings = quiet_settings();
  settings.run_benchmarks = true;
  RecordingReporter reporter;
  const gild::RunEnd end = drive(settings, entries, reporter, 2);
  ASSERT_TRUE(end.succeeded.has_value());
  EXPECT_TRUE(*end.succeeded);
  EXPECT_EQ(reporter.calls, (std::vector<std::string>{"run_started 2 none", "started b_test",
                                                      "finished b_test Passed", "started a_bench padded",
                                                      "finished a_bench Benchmarked", "run_finished"}));
}

TEST_F(RunLoop, WithoutBenchModeABenchmarkRunsOnceAsACase) {
  const std::vector<TestEntry> entries = {row("a_bench", gild::bench<bench_body>()),
                                          row("b_test", gild::test<passes>())};
  RecordingReporter reporter;
  const gild::RunEnd end = drive(quiet_settings(), entries, reporter, 1);
  ASSERT_TRUE(end.succeeded.has_value());
  // One call of the benchmark body and one of passes(). The calls also carry no "padded", since
  // the entry does not run as a benchmark here.
  EXPECT_EQ(calls_made.load(), 2);
  EXPECT_EQ(reporter.calls,
            (std::vector<std::string>{"run_started 2 none", "started a_bench", "finished a_bench Passed",
                                      "started b_test", "finished b_test Passed", "run_finished"}));
}

// An error of the reporter ends the run at once: nothing further is started
// or reported and run_finished is not called.
TEST_F(RunLoop, ReporterErrorEndsTheRun) {
  const std::vector<TestEntry> entries = {row("a", gild::test<does_nothing>()),
                                          row("b", gild::test<does_nothing>())};
  // With one worker the calls are run_started (0), started a (1), finished a (2), started b (3)
  // and finished b (4). With two workers index 2 is the start of b, so that row fails while a may
  // still be in flight.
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
    // The failing call is itself recorded and must be the last: failing at index 2 leaves exactly
    // three calls.
    EXPECT_EQ(reporter.calls.size(), row_case.fail_at + 1) << "fail at " << row_case.fail_at;
  }
}

class TempFile {
 public:
  TempFile() {
    // mkstemp writes the generated name over the X characters, so this has to be a writable array
    // and not a pointer to a literal.
    char pattern[] = "/tmp/gild_run_loop_XXXXXX";
    const int fd = ::mkstemp(pattern);
    // Only the created file and its name are wanted here; the log reporter is given the path, not
    // this descriptor.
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

// Passes a run's operations on to a reporter that the test keeps.
class Forwarding final : public gild::Reporter {
 public:
  // Keeps a reference and owns nothing, so the target must outlive this object. The fan-out
  // reporter takes ownership of its parts, and this wrapper lets a test hand over a part while
  // keeping its own recorder as a local.
  explicit Forwarding(gild::Reporter& target) : target_(target) {}

  std::error_code run_started(std::size_t count, std::optional<std::uint64_t> seed) override {
    return target_.run_started(count, seed);
  }
  std::error_code test_started(const CaseEntry& entry) override { return target_.test_started(entry); }
  std::error_code test_timeout(const CaseEntry& entry) override { return target_.test_timeout(entry); }
  std::error_code test_finished(const gild::FinishedTest& finished, const gild::RunTally& tally) override {
    return target_.test_finished(finished, tally);
  }
  gild::Expected<bool> run_finished(const gild::RunTally& tally) override {
    return target_.run_finished(tally);
  }

 private:
  gild::Reporter& target_;
};

// A run's reporters with a log file, as make_run_reporters puts them: the log
// first, then `reporter`, whose verdict is the run's.
struct LoggedRun {
  // Points into the object owned by reporters and is valid only as long as that is.
  const gild::ResultFileReporter* log = nullptr;
  std::unique_ptr<gild::Reporter> reporters;
};

LoggedRun with_log(const std::filesystem::path& path, gild::Reporter& reporter) {
  gild::Expected<std::unique_ptr<gild::ResultFileReporter>> log =
      gild::make_log_file_reporter(gild::ResultFile{path, "--logfile"});
  EXPECT_TRUE(log.has_value());
  // The failed expectation above does not leave the function. The empty result tells the caller,
  // which must check reporters before using it.
  if (!log) return {};
  // The raw pointer has to be taken before the owner is moved into parts; the move hands over
  // ownership and leaves the object where it is.
  LoggedRun run{log->get(), nullptr};
  std::vector<std::unique_ptr<gild::Reporter>> parts;
  // Goes in first so that the log hears of a result before the test's reporter does. The write
  // error test relies on this order.
  parts.push_back(std::move(log).value());
  parts.push_back(std::make_unique<Forwarding>(reporter));
  run.reporters = std::make_unique<gild::FanOutReporter>(std::move(parts), 1);
  return run;
}

TEST_F(RunLoop, LogFileGetsOneLinePerFinishedCase) {
  TestEntry ignored_plain = row("d_ignored", gild::test<passes>());
  ignored_plain.ignore = true;
  TestEntry ignored_reason = row("e_ignored", gild::test<passes>());
  ignored_reason.ignore = true;
  ignored_reason.ignore_message = "needs network";
  TestEntry must_fail = row("c_must_fail", gild::test<passes>());
  // The body passes although a failure is demanded, so the case ends as FailedWithMessage and
  // gives the log a line with a message.
  must_fail.should_fail = gild::ShouldFail::Yes();
  const std::vector<TestEntry> entries = {row("a", gild::test<passes>()), row("b", gild::test<fails>()),
                                          must_fail, ignored_plain, ignored_reason};
  // Declared before the reporters so that it is destroyed after them: the file is removed once the
  // log reporter is gone. The recorder likewise outlives the wrapper that refers to it.
  TempFile file;
  RecordingReporter reporter;
  const LoggedRun run = with_log(file.path(), reporter);
  ASSERT_TRUE(run.reporters);
  const gild::RunEnd end = drive(quiet_settings(), entries, *run.reporters, 1);
  ASSERT_TRUE(end.succeeded.has_value());
  ASSERT_EQ(reporter.outcomes.size(), 5u);
  // One worker keeps the entry order, so index 2 is c_must_fail. Its kind is checked first because
  // its message is used to build the expected text below.
  ASSERT_EQ(reporter.outcomes[2].kind, OutcomeKind::FailedWithMessage);
  // The file is read while the log reporter still exists, so the lines must have reached it by the
  // end of the run and not just on destruction. A message or reason stands between the status and
  // the name; without one there is no colon.
  EXPECT_EQ(file.contents(), "ok a\nfailed b\nfailed: " + reporter.outcomes[2].message +
                                 " c_must_fail\nignored d_ignored\nignored: needs network e_ignored\n");
}

TEST_F(RunLoop, LogWriteErrorSkipsTheReporterAndTheTally) {
  TempFile file;
  const std::vector<TestEntry> entries = {row("a", gild::test<passes>())};
  RecordingReporter reporter;
  const LoggedRun run = with_log(file.path(), reporter);
  ASSERT_TRUE(run.reporters);
  // Created after the log file has been set up, so the setup succeeds and the write of the first
  // result is what fails. It stays in force until the end of the test.
  const gild::testing::NoRoomToWrite no_room;
  const gild::RunEnd end = drive(quiet_settings(), entries, *run.reporters, 1);
  ASSERT_FALSE(end.succeeded.has_value());
  EXPECT_EQ(end.succeeded.error(), std::error_code(EFBIG, std::system_category()));
  EXPECT_TRUE(run.log->file_error());
  // The start of a reached the recorder, but its result did not: the log comes first in the
  // fan-out, and its error keeps the finished case from being passed on.
  EXPECT_EQ(reporter.calls, (std::vector<std::string>{"run_started 1 none", "started a"}));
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
    // apply_worker_end changes its argument in place, so it works on a copy and the original stays
    // available for the comparison below.
    gild::TestOutcome outcome = c.outcome;
    gild::apply_worker_end(c.thread_failed, outcome);
    EXPECT_EQ(outcome.kind, c.expected);
    // Just the first row meets both conditions; its message is replaced by the text about the
    // thread. The other rows, "own text" among them, must keep the message they came with.
    if (c.outcome.kind == OutcomeKind::Passed && c.thread_failed) {
      EXPECT_EQ(outcome.message, "test thread failed after the test reported success");
    } else {
      EXPECT_EQ(outcome.message, c.outcome.message);
    }
  }
}

}  // namespace
