/*
 * Runs single cases through gild::run_case and checks the record that comes back over the channel:
 * outcome, captured output, execution time and the thread used. Small case functions leave facts
 * in globals, and run_one starts a case, waits for its record and then joins the worker, so the
 * globals are read after the case has written them. The CaseRun fixture puts string buffers under
 * std::cout and std::cerr, where output that escapes capture shows up. Cases that kill the process
 * run in child processes, where crash_in_case makes the same preparations by itself.
 */
#include "case/case_run.hpp"

#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>

#include "first_failure_report.hpp"
#include "gild/bench.hpp"
#include "gild/fail.hpp"
#include "options/settings.hpp"
#include "options/variables.hpp"
#include "process/crash_wrapper.hpp"
#include "process/failure_report.hpp"
#include "process/worker_thread.hpp"

// The C++ runtime never frees a thrown object whose destructor threw (the
// free comes after the destructor): LeakSanitizer is told that this leak is
// the runtime's.
// NOLINTNEXTLINE(bugprone-reserved-identifier)
extern "C" const char* __lsan_default_suppressions() { return "leak:__cxa_allocate_exception\n"; }

namespace {

using gild::CaseEntry;
using gild::FinishedTest;
using gild::NamePadding;
using gild::OutcomeKind;
using gild::ResultChannel;
using gild::RunSettings;
using gild::ShouldFail;
using gild::TestEntry;
using gild::WorkerThread;
using namespace std::chrono_literals;

// Closes a failure report only when that report is the first of the process and backtraces are
// off. A test that expects it has to rearm the first report if an earlier one may have used it up.
constexpr std::string_view hint = gild::backtrace_hint;

// Facts a case records about the thread it ran on.
std::atomic<std::uint64_t> g_case_thread_id{0};
// Reset by the fixture. A value still at 0 after a run proves that the case function was not
// called.
std::atomic<int> g_calls{0};
std::string g_kernel_name;  // written by the case, read after the record arrived
std::size_t g_stack_size = 0;
// Set by the case itself, so the expected position moves along when this file is edited.
std::uint32_t g_check_line = 0;

// Cases call this before they print or fail, because header() builds the expected report from the
// stored thread id.
void note_thread() {
  g_case_thread_id = gild::current_thread_id();
  ++g_calls;
}

// Writes to both streams, to show that they end up in one captured text in the order of writing.
gild::Result passes_and_prints() {
  note_thread();
  std::cout << "out line\n";
  std::cerr << "err line\n";
  return gild::Result::ok();
}

gild::Result fails_a_check() {
  note_thread();
  std::cout << "before failing\n";
  // The check must stay on the line directly below: the report names the line of the check_eq
  // call, and the test compares it with this number.
  g_check_line = __LINE__ + 1;
  gild::check_eq(1, 2, "numbers");
  return gild::Result::ok();
}

gild::Result throws_runtime_error() {
  note_thread();
  throw std::runtime_error("plain exception");
}

// The part of the report after the header, newline included. The hint or a backtrace may follow
// it.
constexpr std::string_view runtime_error_report =
    "test failed with an exception of type `std::runtime_error`: plain exception\n";

// A thrown value that is no std::exception has no text, so a report can name its type only.
gild::Result throws_int() {
  note_thread();
  throw 7;
}

gild::Result returns_error() {
  note_thread();
  std::cout << "partial\n";
  return gild::Result::error("returned error");
}

// pthread_exit ends the thread from inside the case, so the function never returns a Result to its
// caller.
gild::Result exits_its_thread() {
  note_thread();
  std::cout << "before pthread_exit\n";
  ::pthread_exit(nullptr);
}

// The destructor has to be noexcept(false): destructors are noexcept by default, and a throw from
// one would then end the process through std::terminate instead of reaching the runner.
struct ThrowsWhenDestroyed {
  ThrowsWhenDestroyed() = default;
  ThrowsWhenDestroyed(const ThrowsWhenDestroyed&) = default;
  // NOLINTNEXTLINE(bugprone-exception-escape)
  ~ThrowsWhenDestroyed() noexcept(false) { throw std::runtime_error("from the destructor"); }
};

// The thrown object is destroyed when the handler that caught it is done with it. A second
// exception therefore starts after the first was already handled.
gild::Result throws_a_throwing_destructor() {
  note_thread();
  std::cout << "before throwing\n";
  throw ThrowsWhenDestroyed{};
}

// sleep_for waits at least the given time, so 20 ms is a sure lower bound for the timing tests,
// while the upper end is open.
gild::Result sleeps_briefly() {
  note_thread();
  std::this_thread::sleep_for(20ms);
  return gild::Result::ok();
}

// Linux keeps at most 15 bytes of a thread name and a terminating zero, hence the 16 bytes. The
// case fails on purpose, so that its report can be compared with the shortened name.
gild::Result records_kernel_name_and_fails() {
  note_thread();
  char name[16] = {};
  pthread_getname_np(pthread_self(), name, sizeof name);
  g_kernel_name = name;
  throw std::runtime_error("named");
}

// Asks for the attributes of the running thread, which give the stack it really has and not the
// size that was requested. pthread_getattr_np may allocate, so the attributes are destroyed again.
gild::Result records_stack_size() {
  pthread_attr_t attributes;
  pthread_getattr_np(pthread_self(), &attributes);
  pthread_attr_getstacksize(&attributes, &g_stack_size);
  pthread_attr_destroy(&attributes);
  return gild::Result::ok();
}

TestEntry entry_for(std::string_view name, gild::TestFunction function) {
  TestEntry entry;
  entry.name = name;
  entry.source_path = "tests/unit/case_run_test.cpp";
  entry.start_line = 12;
  entry.start_col = 9;
  entry.run.test = function;
  return entry;
}

// Call this after the case has run and before the next one does: it reads the thread id that the
// latest case stored.
std::string header(std::string_view name, std::string_view position) {
  return gild::failure_header(name, g_case_thread_id.load(), position);
}

// had_thread is false when run_case did the work on the calling thread; thread_failed then stays
// false, as there is nothing to join.
struct Finished {
  bool had_thread = false;
  bool thread_failed = false;
  FinishedTest record;
};

// Runs a case on a fresh channel with the fixed id 7. The padding also selects how a benchmark
// entry runs: with None it runs once like a case, with PadOnRight it is measured.
Finished run_one(const TestEntry& entry, const RunSettings& settings = {}, bool force_ignore = false,
                 NamePadding padding = NamePadding::None) {
  auto channel = std::make_shared<ResultChannel>();
  std::optional<WorkerThread> worker =
      gild::run_case(settings, force_ignore, 7, CaseEntry{entry, padding}, channel);
  // The record is taken before the join, so a case that ran in place and one on a worker go
  // through the same steps. The thread's own failure is known only after the join.
  Finished finished{worker.has_value(), false, channel->receive()};
  if (worker) finished.thread_failed = worker->join();
  return finished;
}

// The console as the cases see it: string buffers under the runner's
// routing, like a run with capture.
class CaseRun : public ::testing::Test {
 protected:
  // The buffers go in before the failure wrapper, and TearDown undoes this in reverse. Both the
  // backtrace setting and the first-report state belong to the process, so they are set again for
  // each test here.
  void SetUp() override {
    gild::set_backtraces_enabled(false);
    saved_out_ = std::cout.rdbuf(&console_out_);
    saved_err_ = std::cerr.rdbuf(&console_err_);
    gild::install_failure_wrapper();
    gild::testing::rearm_first_failure_report();
    g_calls = 0;
    g_case_thread_id = 0;
  }
  // The old buffers must be back before the fixture dies: std::cout and std::cerr would otherwise
  // point into destroyed members.
  void TearDown() override {
    gild::remove_failure_wrapper();
    std::cout.rdbuf(saved_out_);
    std::cerr.rdbuf(saved_err_);
  }

  std::stringbuf console_out_;
  std::stringbuf console_err_;
  std::streambuf* saved_out_ = nullptr;
  std::streambuf* saved_err_ = nullptr;
};

// The differing thread ids prove that a worker ran the case, and the empty console buffers prove
// that nothing got past the capture. No time limits are set, so there is no execution time.
TEST_F(CaseRun, PassingCaseCapturesItsOutputOnAWorker) {
  const Finished done = run_one(entry_for("passes", &passes_and_prints));
  EXPECT_TRUE(done.had_thread);
  EXPECT_FALSE(done.thread_failed);
  EXPECT_EQ(done.record.id, 7u);
  EXPECT_EQ(done.record.entry.name, "passes");
  EXPECT_EQ(done.record.outcome.kind, OutcomeKind::Passed);
  EXPECT_EQ(done.record.captured_output, "out line\nerr line\n");
  EXPECT_FALSE(done.record.exec_time.has_value());
  EXPECT_NE(g_case_thread_id.load(), gild::current_thread_id());
  EXPECT_EQ(console_out_.str(), "");
  EXPECT_EQ(console_err_.str(), "");
}

// A failed check carries its own position, so the header shows g_check_line and not the entry's
// 12:9. The regex turns an ending such as ":332:3:" into ":332:C:" before the comparison.
TEST_F(CaseRun, FailedCheckReportsItsOwnPositionWithTheHint) {
  const Finished done = run_one(entry_for("fails_check", &fails_a_check));
  EXPECT_FALSE(done.thread_failed);
  EXPECT_EQ(done.record.outcome.kind, OutcomeKind::Failed);
  // The column is the compiler's to choose; file and line are ours.
  const std::string output =
      std::regex_replace(done.record.captured_output, std::regex(":([0-9]+):[0-9]+:\n"), ":$1:C:\n");
  EXPECT_EQ(output,
            "before failing\n" +
                header("fails_check", "tests/unit/case_run_test.cpp:" + std::to_string(g_check_line) + ":C") +
                "assertion `left == right` failed: numbers\n  left: 1\n right: 2\n" + std::string(hint));
  EXPECT_EQ(console_err_.str(), "");
}

// The message is compared exactly, so an empty one means that the outcome carries none. A row can
// pass and still have a report in its output: the failure was expected, but it was reported when
// it happened.
struct FailureRow {
  const char* name;
  gild::TestFunction function;
  ShouldFail should_fail;
  OutcomeKind outcome;
  const char* message;  // the outcome's message
  const char* output;   // captured output before the report
  const char* report;   // the report's message line(s)
};

TEST_F(CaseRun, FailuresWithoutTheirOwnPositionUseTheEntrysPosition) {
  const FailureRow rows[] = {
      {"runtime_error", &throws_runtime_error, ShouldFail::No(), OutcomeKind::Failed, "", "",
       "test failed with an exception of type `std::runtime_error`: plain exception"},
      {"error_value", &returns_error, ShouldFail::No(), OutcomeKind::Failed, "", "partial\n",
       "returned error"},
      {"non_text", &throws_int, ShouldFail::No(), OutcomeKind::Failed, "", "",
       "test failed with a value of type `int`"},
      {"non_text_expected_text", &throws_int, ShouldFail::YesWithText("x"), OutcomeKind::FailedWithMessage,
       "expected a failure with a text message\n found non-string value: `int`\n"
       "     expected substring: \"x\"",
       "", "test failed with a value of type `int`"},
      {"runtime_error_expected", &throws_runtime_error, ShouldFail::YesWithText("exception"),
       OutcomeKind::Passed, "", "",
       "test failed with an exception of type `std::runtime_error`: plain exception"},
      {"error_value_expected", &returns_error, ShouldFail::Yes(), OutcomeKind::Passed, "", "partial\n",
       "returned error"},
  };
  for (const FailureRow& row : rows) {
    // Every row expects the hint at the end, and the row before has already used it up.
    gild::testing::rearm_first_failure_report();
    TestEntry entry = entry_for(row.name, row.function);
    entry.should_fail = row.should_fail;
    const Finished done = run_one(entry);
    EXPECT_FALSE(done.thread_failed) << row.name;
    EXPECT_EQ(done.record.outcome.kind, row.outcome) << row.name;
    EXPECT_EQ(done.record.outcome.message, row.message) << row.name;
    EXPECT_EQ(done.record.captured_output, row.output +
                                               header(row.name, "tests/unit/case_run_test.cpp:12:9") +
                                               row.report + "\n" + std::string(hint))
        << row.name;
  }
  EXPECT_EQ(console_err_.str(), "");
}

// Nothing was thrown, so there is no report and the output holds just the case's two lines. The
// position appears in the outcome's message instead.
TEST_F(CaseRun, CaseThatShouldFailButPassesNamesItsPosition) {
  TestEntry entry = entry_for("should_fail_passes", &passes_and_prints);
  entry.should_fail = ShouldFail::YesWithText("boom");
  const Finished done = run_one(entry);
  EXPECT_EQ(done.record.outcome.kind, OutcomeKind::FailedWithMessage);
  EXPECT_EQ(done.record.outcome.message,
            "test did not fail as expected at tests/unit/case_run_test.cpp:12:9");
  EXPECT_EQ(done.record.captured_output, "out line\nerr line\n");
}

TEST_F(CaseRun, BacktraceHintFollowsOnlyTheFirstReportOfTheProcess) {
  const Finished first = run_one(entry_for("first", &throws_runtime_error));
  // Built before the second run, which overwrites the stored thread id.
  const std::string first_header = header("first", "tests/unit/case_run_test.cpp:12:9");
  const Finished second = run_one(entry_for("second", &throws_runtime_error));
  const std::string second_header = header("second", "tests/unit/case_run_test.cpp:12:9");
  EXPECT_EQ(first.record.captured_output,
            first_header + std::string(runtime_error_report) + std::string(hint));
  EXPECT_EQ(second.record.captured_output, second_header + std::string(runtime_error_report));
}

TEST_F(CaseRun, BacktraceSettingReplacesTheHint) {
  gild::set_backtraces_enabled(true);
  const Finished with_backtrace = run_one(entry_for("traced", &throws_runtime_error));
  const std::string traced_start = header("traced", "tests/unit/case_run_test.cpp:12:9") +
                                   std::string(runtime_error_report) + "stack backtrace:\n";
  gild::set_backtraces_enabled(false);
  // The traced run has made the first report of this process. Without rearming, the hint would be
  // absent for that reason and the second run would show nothing about the setting.
  gild::testing::rearm_first_failure_report();
  const Finished switched_off = run_one(entry_for("untraced", &throws_runtime_error));

  // Only the start is compared, because the frames that follow depend on the build and the
  // platform.
  EXPECT_EQ(with_backtrace.record.captured_output.substr(0, traced_start.size()), traced_start);
  EXPECT_EQ(with_backtrace.record.captured_output.find("note: run with"), std::string::npos);
  EXPECT_EQ(switched_off.record.captured_output, header("untraced", "tests/unit/case_run_test.cpp:12:9") +
                                                     std::string(runtime_error_report) + std::string(hint));
}

// Two independent ways to ignore a case: the entry's own flag and the caller's argument. Each row
// sets just one of them.
struct IgnoreRow {
  const char* label;
  bool ignore_flag;
  bool force_ignore;
};

TEST_F(CaseRun, IgnoredCasesFinishAtOnceWithoutAThread) {
  const IgnoreRow rows[] = {{"ignore flag", true, false}, {"force_ignore", false, true}};
  RunSettings settings;
  // Limits are set so that a missing execution time comes from ignoring the case and not from
  // untimed settings.
  settings.time_limits = gild::TimeLimits{};
  for (const IgnoreRow& row : rows) {
    TestEntry entry = entry_for("ignored", &passes_and_prints);
    entry.ignore = row.ignore_flag;
    auto channel = std::make_shared<ResultChannel>();
    const std::optional<WorkerThread> worker =
        gild::run_case(settings, row.force_ignore, 3, CaseEntry{entry, NamePadding::None}, channel);
    EXPECT_FALSE(worker.has_value()) << row.label;
    // Delivered before run_case returned: no waiting needed.
    const std::optional<FinishedTest> record = channel->receive_until(ResultChannel::Clock::now());
    ASSERT_TRUE(record.has_value()) << row.label;
    EXPECT_EQ(record->id, 3u);
    EXPECT_EQ(record->outcome.kind, OutcomeKind::Ignored) << row.label;
    EXPECT_FALSE(record->exec_time.has_value()) << row.label;
    EXPECT_EQ(record->captured_output, "") << row.label;
  }
  // The record alone would not show whether the function ran; the counter does.
  EXPECT_EQ(g_calls.load(), 0);
}

TEST_F(CaseRun, ExecTimeOnlyWithTimeLimits) {
  const Finished untimed = run_one(entry_for("slow", &sleeps_briefly));
  EXPECT_FALSE(untimed.record.exec_time.has_value());

  RunSettings settings;
  // Default limits are enough to switch timing on. The failing case below shows that the time is
  // recorded for failures too.
  settings.time_limits = gild::TimeLimits{};
  const Finished timed = run_one(entry_for("slow", &sleeps_briefly), settings);
  ASSERT_TRUE(timed.record.exec_time.has_value());
  EXPECT_GE(*timed.record.exec_time, 20ms);
  EXPECT_EQ(timed.record.outcome.kind, OutcomeKind::Passed);

  const Finished failing = run_one(entry_for("failing", &throws_runtime_error), settings);
  EXPECT_TRUE(failing.record.exec_time.has_value());
}

TEST_F(CaseRun, SlowPassBecomesTimeLimitExceededOnlyWithErrorOnExcess) {
  RunSettings settings;
  settings.time_limits = gild::TimeLimits{};
  // The case sleeps at least 20 ms, well past a critical limit of 5 ms. The two runs differ in
  // error_on_excess alone, so that flag decides between Passed and TimeLimitExceeded.
  settings.time_limits->unit.critical = 5ms;
  EXPECT_EQ(run_one(entry_for("slow", &sleeps_briefly), settings).record.outcome.kind, OutcomeKind::Passed);
  settings.time_limits->error_on_excess = true;
  EXPECT_EQ(run_one(entry_for("slow", &sleeps_briefly), settings).record.outcome.kind,
            OutcomeKind::TimeLimitExceeded);
}

// The case's output goes to std::cout and its report to std::cerr, so each is looked for in its
// own buffer, and the record's captured output stays empty.
TEST_F(CaseRun, WithoutCaptureOutputAndReportGoToTheConsole) {
  RunSettings settings;
  settings.no_capture = true;
  const Finished done = run_one(entry_for("loud", &returns_error), settings);
  EXPECT_EQ(done.record.outcome.kind, OutcomeKind::Failed);
  EXPECT_EQ(done.record.captured_output, "");
  EXPECT_EQ(console_out_.str(), "partial\n");
  EXPECT_EQ(console_err_.str(),
            header("loud", "tests/unit/case_run_test.cpp:12:9") + "returned error\n" + std::string(hint));
}

TEST_F(CaseRun, WorkerIsNamedAfterTheCase) {
  // 14 ASCII bytes, then a two-byte character across the 15-byte limit.
  const std::string name = "abcdefghijklmn\xC3\xA9_and_more";
  const Finished done = run_one(entry_for(name, &records_kernel_name_and_fails));
  EXPECT_EQ(g_kernel_name, "abcdefghijklmn");
  // Reports carry the whole name.
  EXPECT_EQ(done.record.captured_output,
            header(name, "tests/unit/case_run_test.cpp:12:9") +
                "test failed with an exception of type `std::runtime_error`: named\n" + std::string(hint));
}

struct NameRow {
  std::string_view name;
  std::string_view kernel_name;
};

// The limit is 15 bytes, but a UTF-8 character is kept whole or dropped whole. In the last row
// four 4-byte characters make 16 bytes; byte 15 lies inside the fourth, so three of them, 12
// bytes, remain.
TEST(WorkerThread, KernelNameIsCutOnACharacterBoundary) {
  const NameRow rows[] = {
      {"short", "short"},
      {"", ""},
      {"exactly_15_byte", "exactly_15_byte"},
      {"sixteen_bytes_xx", "sixteen_bytes_x"},
      {"abcdefghijklmn\xC3\xA9", "abcdefghijklmn"},                 // two-byte character at 14..15
      {"abcdefghijklm\xE2\x82\xAC!", "abcdefghijklm"},              // three-byte character at 13..15
      {"abcdefghijkl\xE2\x82\xACxyz", "abcdefghijkl\xE2\x82\xAC"},  // ends exactly at 15
      {"\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80",
       "\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80"},
  };
  for (const NameRow& row : rows) EXPECT_EQ(gild::kernel_thread_name(row.name), row.kernel_name) << row.name;
}

// A null setting stands for an unset variable, which differs from an empty one even though both
// give the default.
struct StackRow {
  const char* setting;
  std::size_t size;
};

// Digits with an optional plus sign are taken as the size. An empty text, a minus sign, a unit, a
// leading space or a number too large to hold gives the default of 2097152 bytes.
TEST(WorkerThread, StackSizeSetting) {
  const StackRow rows[] = {
      {nullptr, 2097152},   {"1048576", 1048576}, {"+65536", 65536},
      {"8388608", 8388608}, {"", 2097152},        {"-1", 2097152},
      {"1M", 2097152},      {" 4096", 2097152},   {"99999999999999999999999", 2097152},
  };
  for (const StackRow& row : rows) {
    const std::optional<std::string> setting =
        row.setting != nullptr ? std::optional<std::string>(row.setting) : std::nullopt;
    EXPECT_EQ(gild::stack_size_from_setting(setting), row.size)
        << (row.setting != nullptr ? row.setting : "(unset)");
  }
}

TEST_F(CaseRun, WorkerStackIsTwoMebibytesByDefault) {
  // A value in the environment could replace the default that this test measures.
  if (std::getenv("GILD_MIN_STACK") != nullptr) GTEST_SKIP() << "GILD_MIN_STACK is set";
  run_one(entry_for("stack", &records_stack_size));
  // A range and not an exact size: the thread may have somewhat more than was asked for, here less
  // than 256 KiB more.
  EXPECT_GE(g_stack_size, gild::default_worker_stack_size);
  EXPECT_LT(g_stack_size, gild::default_worker_stack_size + std::size_t{256} * 1024);
}

// One case ends its thread directly, the other throws again while its first exception is being
// destroyed. Neither hands back a result, yet a run that waits for the record must not hang.
TEST_F(CaseRun, ThreadThatEndsWithoutAResultStillDeliversOneRecord) {
  const struct {
    std::string_view name;
    gild::TestFunction function;
    std::string_view captured_start;
  } rows[] = {
      {"exits_thread", &exits_its_thread, "before pthread_exit\n"},
      {"throwing_destructor", &throws_a_throwing_destructor, "before throwing\n"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    RunSettings settings;
    settings.time_limits = gild::TimeLimits{};
    auto channel = std::make_shared<ResultChannel>();
    std::optional<WorkerThread> worker = gild::run_case(
        settings, false, 4, CaseEntry{entry_for(row.name, row.function), NamePadding::None}, channel);
    ASSERT_TRUE(worker.has_value());
    // Joining first matters: the record is then looked for without waiting, so one that came late
    // or not at all fails the test instead of blocking it. The second look finds a duplicate.
    worker->join();
    // Exactly one record, already there once the thread has ended.
    const std::optional<FinishedTest> record = channel->receive_until(ResultChannel::Clock::now());
    ASSERT_TRUE(record.has_value());
    EXPECT_FALSE(channel->receive_until(ResultChannel::Clock::now()).has_value());
    EXPECT_EQ(record->id, 4u);
    EXPECT_EQ(record->outcome.kind, OutcomeKind::FailedWithMessage);
    EXPECT_EQ(record->outcome.message, "the test thread ended without reporting a result");
    // What was printed before the thread ended must be kept. Only the start is compared, which
    // leaves open what follows it.
    EXPECT_EQ(record->captured_output.substr(0, row.captured_start.size()), row.captured_start);
    EXPECT_TRUE(record->exec_time.has_value());
  }
}

TEST_F(CaseRun, LostReceiverEndsTheWorkerByFailure) {
  auto channel = std::make_shared<ResultChannel>();
  // Given up before the case starts, so the delivery is certain to fail and does not depend on
  // timing.
  channel->release_receiver();
  std::optional<WorkerThread> worker =
      gild::run_case(RunSettings{}, false, 0,
                     CaseEntry{entry_for("orphan", &passes_and_prints), NamePadding::None}, channel);
  ASSERT_TRUE(worker.has_value());
  EXPECT_TRUE(worker->join());
  // Capture had stopped: the internal failure goes to standard error.
  const std::string err = console_err_.str();
  std::string start = header("orphan", "runner/case/case_run.cpp");
  // The header ends in ":\n". Without these two characters it is a prefix of the real text, where
  // ":line:column:" comes after the path.
  start.resize(start.size() - 2);  // the position's line and column follow
  EXPECT_EQ(err.substr(0, start.size()), start) << err;
  const std::string end =
      ":\nfailed to deliver the test's result: the run no longer receives results\n" + std::string(hint);
  // Stops the test here if the text is too short: the unsigned subtraction below would wrap around
  // and substr would throw.
  ASSERT_GE(err.size(), end.size());
  EXPECT_EQ(err.substr(err.size() - end.size()), end) << err;
}

TEST_F(CaseRun, DroppedWorkerHandleDetaches) {
  auto channel = std::make_shared<ResultChannel>();
  {
    // Leaving this block destroys the handle without a join. The channel is held by a shared_ptr
    // outside the block, so the record can still be received afterwards.
    std::optional<WorkerThread> worker =
        gild::run_case(RunSettings{}, false, 0,
                       CaseEntry{entry_for("abandoned", &sleeps_briefly), NamePadding::None}, channel);
    ASSERT_TRUE(worker.has_value());
  }
  // The abandoned thread still delivers.
  EXPECT_EQ(channel->receive().outcome.kind, OutcomeKind::Passed);
}

// Benchmark entries.

std::atomic<int> g_bench_iterations{0};
// Not atomic: the benchmark writes it, and the tests read it after run_one has returned.
gild::Bencher::Mode g_bench_mode = gild::Bencher::Mode::Measure;

// Counts the calls of the closure given to iter: more than one when measured, exactly one in Once
// mode.
gild::Result counting_bench(gild::Bencher& bencher) {
  note_thread();
  g_bench_mode = bencher.mode();
  std::cout << "bench output\n";
  bencher.iter([] { return g_bench_iterations.fetch_add(1, std::memory_order_relaxed); });
  return gild::Result::ok();
}

// gild::fail does not return, so no Result is needed after it.
gild::Result failing_bench(gild::Bencher&) {
  note_thread();
  gild::fail("bench broke");
}

// run.test stays null and run.bench is set, which makes the entry a benchmark.
TestEntry bench_entry(std::string_view name, gild::BenchFunction function) {
  TestEntry entry = entry_for(name, nullptr);
  entry.run.bench = function;
  return entry;
}

// Here the thread ids must be equal, the opposite of an ordinary case: the measurement happens on
// the caller's thread, and no worker comes back.
TEST_F(CaseRun, BenchmarkInBenchmarkModeIsMeasuredOnTheCallingThread) {
  g_bench_iterations = 0;
  const Finished done =
      run_one(bench_entry("bench", &counting_bench), RunSettings{}, false, NamePadding::PadOnRight);
  EXPECT_FALSE(done.had_thread);
  EXPECT_EQ(g_case_thread_id.load(), gild::current_thread_id());
  EXPECT_EQ(g_bench_mode, gild::Bencher::Mode::Measure);
  ASSERT_EQ(done.record.outcome.kind, OutcomeKind::Benchmarked);
  // An assertion and not an expectation, as the samples are dereferenced next.
  ASSERT_TRUE(done.record.outcome.samples.has_value());
  const gild::BenchSamples& samples = *done.record.outcome.samples;
  EXPECT_LE(samples.min_ns, samples.median_ns);
  EXPECT_LE(samples.median_ns, samples.max_ns);
  // The sum includes the largest sample and no sample is negative, so it cannot be smaller than
  // the maximum.
  EXPECT_GE(samples.sum_ns, samples.max_ns);
  EXPECT_GT(g_bench_iterations.load(), 1);
  EXPECT_EQ(done.record.captured_output, "bench output\n");
  EXPECT_EQ(console_out_.str(), "");
}

// For an ordinary case ShouldFail::Yes would turn this failure into a pass. A measured benchmark
// stays Failed.
TEST_F(CaseRun, FailingBenchmarkIsFailedWhateverItsShouldFail) {
  TestEntry entry = bench_entry("bench_fails", &failing_bench);
  entry.should_fail = ShouldFail::Yes();
  const Finished done = run_one(entry, RunSettings{}, false, NamePadding::PadOnRight);
  EXPECT_FALSE(done.had_thread);
  EXPECT_EQ(done.record.outcome.kind, OutcomeKind::Failed);
  EXPECT_NE(done.record.captured_output.find("bench broke\n"), std::string::npos);
}

// The same function as in the measured test, but run_one's default padding lets it run as a case:
// on a worker, with one iteration and a Passed outcome.
TEST_F(CaseRun, BenchmarkOutsideBenchmarkModeRunsOnceAsACase) {
  g_bench_iterations = 0;
  const Finished done = run_one(bench_entry("bench_once", &counting_bench));
  EXPECT_TRUE(done.had_thread);
  EXPECT_NE(g_case_thread_id.load(), gild::current_thread_id());
  EXPECT_EQ(g_bench_mode, gild::Bencher::Mode::Once);
  EXPECT_EQ(g_bench_iterations.load(), 1);
  EXPECT_EQ(done.record.outcome.kind, OutcomeKind::Passed);
  EXPECT_EQ(done.record.captured_output, "bench output\n");
}

// Failures that end the process. Each runs in a fresh child process.

class CaseRunDeath : public ::testing::Test {
 protected:
  // In this style the child starts the test program anew instead of going on from a fork, so it
  // does not inherit a process in which threads were running. It also begins with no report made,
  // so the hint is due.
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// raise sends the signal to the calling thread, so the crash happens on the thread that runs the
// case.
gild::Result prints_then_segfaults() {
  std::cout << "about to crash\n";
  ::raise(SIGSEGV);
  return gild::Result::ok();
}

gild::Result prints_then_terminates() {
  std::cout << "about to crash\n";
  std::terminate();
}

// One exception with a text and one value without, for the two forms of the terminate report.
void throws_runtime_error_plainly() { throw std::runtime_error("boom"); }
void throws_int_plainly() { throw 7; }

// The throw meets a noexcept frame: std::terminate with the exception in flight.
template <void (*Thrower)()>
gild::Result prints_then_throws_through_noexcept() noexcept {  // NOLINT(bugprone-exception-escape)
  std::cout << "about to crash\n";
  Thrower();
  return gild::Result::ok();
}

// Each level keeps a 4 KiB frame alive, so a million levels pass any stack.
int deep(int depth) {
  // volatile makes the compiler keep the access to the frame, and with it the stack space.
  volatile char frame[4096];
  frame[0] = static_cast<char>(depth);
  // The addition after the call keeps this from being a tail call, which could become a loop.
  // Levels of 4096 bytes use up a 2 MiB stack after about 512 calls, far below the 1048576 asked
  // for.
  return depth == 0 ? frame[0] : deep(depth - 1) + frame[0];
}
gild::Result prints_then_overflows() {
  std::cout << "about to crash\n";
  // The sum goes into the result, so the recursion cannot be dropped as unused.
  return gild::Result::error(std::to_string(deep(1 << 20)));
}

// Runs the case with capture and stdout joined to stderr, which is all a
// death test can see.
void crash_in_case(gild::TestFunction function) {
  // Text still buffered for the old stdout is written out first; after dup2 it would appear in the
  // stderr that the death test matches.
  std::fflush(stdout);
  ::dup2(STDERR_FILENO, STDOUT_FILENO);
  gild::set_backtraces_enabled(false);
  gild::install_failure_wrapper();
  Finished done = run_one(entry_for("crasher", function));
  // Reached only if the case did not kill the process. The exit status then fails the
  // KilledBySignal check, and 3 or 4 tells whether the worker had failed. _Exit skips destructors
  // and exit handlers.
  std::_Exit(done.thread_failed ? 3 : 4);
}

// Starts with the captured output, since a crash must not lose it, and then the report. The thread
// id varies, so any digits match. A crash has no source position of its own, so the entry's 12:9
// is shown.
const char* const crash_report_pattern =
    "^about to crash\n\nthread 'crasher' \\([0-9]+\\) failed at "
    "tests/unit/case_run_test.cpp:12:9:\n";

TEST_F(CaseRunDeath, SegfaultWritesCapturedOutputThenTheReport) {
  EXPECT_EXIT(crash_in_case(&prints_then_segfaults), ::testing::KilledBySignal(SIGSEGV),
              std::string(crash_report_pattern) + "fatal signal SIGSEGV\n" + std::string(hint) + "$");
}

// The terminate handler reports first, and the process still dies by SIGABRT as it would without a
// report.
TEST_F(CaseRunDeath, TerminateWritesCapturedOutputThenTheReport) {
  EXPECT_EXIT(crash_in_case(&prints_then_terminates), ::testing::KilledBySignal(SIGABRT),
              std::string(crash_report_pattern) + "terminate called\n" + std::string(hint) + "$");
}

TEST_F(CaseRunDeath, TerminateWithAnExceptionInFlightNamesItsTypeAndText) {
  EXPECT_EXIT(crash_in_case(&prints_then_throws_through_noexcept<&throws_runtime_error_plainly>),
              ::testing::KilledBySignal(SIGABRT),
              std::string(crash_report_pattern) +
                  "terminate called after throwing a value of type `std::runtime_error`: boom\n" +
                  std::string(hint) + "$");
  // A second child process, so this report is again the first of its process and ends with the
  // hint.
  EXPECT_EXIT(crash_in_case(&prints_then_throws_through_noexcept<&throws_int_plainly>),
              ::testing::KilledBySignal(SIGABRT),
              std::string(crash_report_pattern) + "terminate called after throwing a value of type `int`\n" +
                  std::string(hint) + "$");
}

// The handler cannot run on the exhausted stack, so a report here proves that the alternate one is
// in use. The pattern has no end mark and leaves open what follows the signal line.
TEST_F(CaseRunDeath, StackOverflowIsReportedFromTheAlternateStack) {
  EXPECT_EXIT(crash_in_case(&prints_then_overflows), ::testing::KilledBySignal(SIGSEGV),
              std::string(crash_report_pattern) + "fatal signal SIGSEGV\n");
}

// The position is that of the call in this file, and the process ends with status 101 instead of a
// signal. The pattern stops after the message, so a hint may follow.
TEST_F(CaseRunDeath, FailureOnTheMainThreadEndsWithStatus101) {
  EXPECT_EXIT(gild::fail_on_main_thread("failed to spawn thread to run test: nope"),
              ::testing::ExitedWithCode(101),
              "^\nthread 'main' \\([0-9]+\\) failed at tests/unit/case_run_test.cpp:[0-9]+:[0-9]+:\n"
              "failed to spawn thread to run test: nope\n");
}

gild::Result records_thread() {
  note_thread();
  return gild::Result::ok();
}

// A stack no system can give makes pthread_create refuse with EAGAIN.
void run_with_impossible_stack() {
  RunSettings settings;
  // The number is 2^47 bytes, or 128 TiB.
  settings.worker_stack_size = gild::usable_stack_size(140737488355328);
  auto channel = std::make_shared<ResultChannel>();
  const std::optional<WorkerThread> worker = gild::run_case(
      settings, false, 0, CaseEntry{entry_for("in_place", &records_thread), NamePadding::None}, channel);
  // Looks without waiting: a case that ran in place has delivered before run_case returned.
  const std::optional<FinishedTest> record = channel->receive_until(ResultChannel::Clock::now());
  // The order of the conditions matters: the record is tested before it is dereferenced. The equal
  // thread ids show that the case really ran here and was not just reported as passed.
  const bool in_place = !worker && record && record->outcome.kind == OutcomeKind::Passed &&
                        g_case_thread_id.load() == gild::current_thread_id();
  // The exit status carries the answer to the parent process, where EXPECT_EXIT checks it.
  std::_Exit(in_place ? 0 : 1);
}

TEST_F(CaseRunDeath, RefusedThreadRunsTheCaseOnTheCallingThread) {
  EXPECT_EXIT(run_with_impossible_stack(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
