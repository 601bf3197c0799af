/*
 * Drives the JSON reporter through its operations and compares the exact bytes it writes, so
 * member order, spacing and the newline after each object are all fixed here. A test makes a
 * reporter over a sink that writes into a local string, hands it entries and tallies built by
 * small helpers, and then reads that string. Most operations return an error code that is false on
 * success, which is why the calls sit in EXPECT_FALSE; run_finished instead returns either the
 * verdict or an error. One test uses a sink that starts failing, to see the errors come back.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "gild/error.hpp"
#include "report/reporters.hpp"
#include "tally_fixture.hpp"

namespace {

using gild::CaseEntry;
using gild::Duration;
using gild::TestOutcome;
using namespace std::chrono_literals;
using namespace std::string_view_literals;

// The kind is the same for all entries and has no effect on the expected lines: the type member of
// a listing line comes from the text passed to test_listed.
gild::TestEntry entry_named(std::string_view name) {
  gild::TestEntry entry;
  entry.name = name;
  entry.test_kind = gild::TestKind::Integration;
  return entry;
}

using gild::testing::counts;
using gild::testing::finished_test;

// For the lines about plain tests. The benchmark test builds its own entry with padding on the
// right.
CaseEntry case_named(std::string_view name) { return CaseEntry{entry_named(name), gild::NamePadding::None}; }

// A listing writes an opening line, one line per test and a closing line. Both entries have
// different numbers in their position fields where it matters, so swapped members would show.
TEST(JsonReporter, ListingLines) {
  std::string out;
  const auto reporter = gild::make_json_reporter(gild::ConsoleSink::memory(out));

  gild::TestEntry listed = entry_named("golden_list_empty");
  // One backslash in memory; JSON doubles it, and the raw string below shows both.
  listed.source_path = "tests\\golden_tavik";
  listed.start_line = 88;
  listed.start_col = 4;
  listed.end_line = 88;
  listed.end_col = 21;
  gild::TestEntry ignored = entry_named("bench \"q\"");
  ignored.ignore = true;
  // A real tab here, which has to reach the line as a backslash and a t.
  ignored.ignore_message = "needs\tnetwork";
  ignored.source_path = "probe/probe.cpp";
  ignored.start_line = 1;
  ignored.start_col = 2;
  ignored.end_line = 3;
  ignored.end_col = 4;

  EXPECT_FALSE(reporter->listing_started());
  EXPECT_FALSE(reporter->test_listed(listed, "test"));
  // This entry has the kind Integration as well, yet its line says benchmark, because the second
  // argument decides.
  EXPECT_FALSE(reporter->test_listed(ignored, "benchmark"));
  // The tally is taken as given and not counted from the two lines above. The total is tests plus
  // benchmarks, 9 + 2 = 11; the ignored one is already among them and is not added.
  EXPECT_FALSE(reporter->listing_finished(gild::ListingTally{9, 2, 1}));
  EXPECT_EQ(
      out,
      "{ \"type\": \"suite\", \"event\": \"discovery\" }\n"
      R"({ "type": "test", "event": "discovered", "name": "golden_list_empty", "ignore": false, "ignore_message": "", "source_path": "tests\\golden_tavik", "start_line": 88, "start_col": 4, "end_line": 88, "end_col": 21 })"
      "\n"
      R"({ "type": "benchmark", "event": "discovered", "name": "bench \"q\"", "ignore": true, "ignore_message": "needs\tnetwork", "source_path": "probe/probe.cpp", "start_line": 1, "start_col": 2, "end_line": 3, "end_col": 4 })"
      "\n"
      R"({ "type": "suite", "event": "completed", "tests": 9, "benchmarks": 2, "total": 11, "ignored": 1 })"
      "\n");
}

// The seed member depends on whether a seed is present, not on its value: 0 is a real seed and is
// written, nullopt drops the member. The largest 64-bit value must come out digit for digit, which
// it would not after a detour through double.
TEST(JsonReporter, SuiteStartedWithAndWithoutSeed) {
  const struct {
    std::size_t count;
    std::optional<std::uint64_t> seed;
    std::string_view expected;
  } cases[] = {
      {9, std::nullopt,
       R"({ "type": "suite", "event": "started", "test_count": 9 })"
       "\n"},
      {9, 0,
       R"({ "type": "suite", "event": "started", "test_count": 9, "shuffle_seed": 0 })"
       "\n"},
      {0, 18446744073709551615u,
       R"({ "type": "suite", "event": "started", "test_count": 0, "shuffle_seed": 18446744073709551615 })"
       "\n"},
  };
  for (const auto& c : cases) {
    std::string out;
    // The reporter is a temporary that is gone after this statement; the string outlives it and
    // can still be read.
    EXPECT_FALSE(gild::make_json_reporter(gild::ConsoleSink::memory(out))->run_started(c.count, c.seed));
    EXPECT_EQ(out, c.expected);
  }
}

// Readers that depend on member order should note the difference: these two lines put the event
// first, while the result lines put the name first.
TEST(JsonReporter, StartedAndTimeoutPutEventBeforeName) {
  std::string out;
  const auto reporter = gild::make_json_reporter(gild::ConsoleSink::memory(out));
  EXPECT_FALSE(reporter->test_started(case_named("golden_setup")));
  EXPECT_FALSE(reporter->test_timeout(case_named("weird \"name\"\tend")));
  EXPECT_EQ(out, R"({ "type": "test", "event": "started", "name": "golden_setup" })"
                 "\n"
                 R"({ "type": "test", "event": "timeout", "name": "weird \"name\"\tend" })"
                 "\n");
}

// One finished case and the line it should give, without the newline. An empty exec_time means
// that no time was measured, and the member is then left out.
struct ResultCase {
  std::string_view what;
  TestOutcome outcome;
  std::optional<Duration> exec_time;
  std::string_view output;
  bool show_output;
  // Belongs to the case entry, unlike a failure message, which is part of the outcome.
  std::optional<std::string_view> ignore_message;
  std::string_view expected;
};

// The optional members keep one order: exec_time, stdout, then message or reason. A failure with
// all of them reads exec_time 2, stdout out, message m.
TEST(JsonReporter, ResultLineByOutcome) {
  // show_output matters just for passed cases; a failed or ignored one shows its output without
  // it, and empty output gives no stdout member in either setting. A measured time of 0ns is still
  // written, as 0. In the last row the byte FF is not valid UTF-8 and becomes the replacement
  // character EF BF BD, the control bytes 01 and 7F become code escapes, and the slash stays as it
  // is.
  const ResultCase cases[] = {
      {"passed, quiet",
       TestOutcome::passed(),
       {},
       "",
       false,
       {},
       R"({ "type": "test", "name": "c", "event": "ok" })"},
      {"passed output hidden without show_output",
       TestOutcome::passed(),
       {},
       "printed\n",
       false,
       {},
       R"({ "type": "test", "name": "c", "event": "ok" })"},
      {"passed output shown with show_output",
       TestOutcome::passed(),
       {},
       "printed\n",
       true,
       {},
       R"({ "type": "test", "name": "c", "event": "ok", "stdout": "printed\n" })"},
      {"passed with time",
       TestOutcome::passed(),
       126'374'000ns,
       "",
       false,
       {},
       R"({ "type": "test", "name": "c", "event": "ok", "exec_time": 0.126374 })"},
      {"passed with zero time",
       TestOutcome::passed(),
       0ns,
       "",
       false,
       {},
       R"({ "type": "test", "name": "c", "event": "ok", "exec_time": 0 })"},
      {"failed, quiet",
       TestOutcome::failed(),
       {},
       "",
       false,
       {},
       R"({ "type": "test", "name": "c", "event": "failed" })"},
      {"failed output always shown",
       TestOutcome::failed(),
       {},
       "first line\nsecond line\n",
       false,
       {},
       R"({ "type": "test", "name": "c", "event": "failed", "stdout": "first line\nsecond line\n" })"},
      {"failed with time and output",
       TestOutcome::failed(),
       1'500'000'000ns,
       "x",
       true,
       {},
       R"({ "type": "test", "name": "c", "event": "failed", "exec_time": 1.5, "stdout": "x" })"},
      {"failed with message",
       TestOutcome::failed_with_message("wanted \"boom\"\n"),
       {},
       "",
       false,
       {},
       R"({ "type": "test", "name": "c", "event": "failed", "message": "wanted \"boom\"\n" })"},
      {"failed with message, time and output",
       TestOutcome::failed_with_message("m"),
       2s,
       "out",
       false,
       {},
       R"({ "type": "test", "name": "c", "event": "failed", "exec_time": 2, "stdout": "out", "message": "m" })"},
      {"time limit exceeded",
       TestOutcome::time_limit_exceeded(),
       1'000'000'001ns,
       "slow\n",
       false,
       {},
       R"({ "type": "test", "name": "c", "event": "failed", "exec_time": 1.000000001, "stdout": "slow\n", "reason": "time limit exceeded" })"},
      {"ignored without message",
       TestOutcome::ignored(),
       {},
       "",
       false,
       {},
       R"({ "type": "test", "name": "c", "event": "ignored" })"},
      {"ignored with message",
       TestOutcome::ignored(),
       {},
       "",
       false,
       "needs network",
       R"({ "type": "test", "name": "c", "event": "ignored", "message": "needs network" })"},
      {"passed, quiet, with show_output",
       TestOutcome::passed(),
       {},
       "",
       true,
       {},
       R"({ "type": "test", "name": "c", "event": "ok" })"},
      {"ignored: output shown as for any outcome but Passed, before the message", TestOutcome::ignored(), 3ms,
       "x\n", false, "why",
       R"({ "type": "test", "name": "c", "event": "ignored", "exec_time": 0.003, "stdout": "x\n", "message": "why" })"},
      {"output escaped and decoded",
       TestOutcome::failed(),
       {},
       "f\xFFo\x01\x7F\\/\n"sv,
       false,
       {},
       "{ \"type\": \"test\", \"name\": \"c\", \"event\": \"failed\", \"stdout\": "
       "\"f\xEF\xBF\xBDo\\u0001\\u007f\\\\/\\n\" }"},
  };
  for (const ResultCase& c : cases) {
    std::string out;
    const auto reporter = gild::make_json_reporter(gild::ConsoleSink::memory(out));
    gild::RunTally tally;
    tally.show_output = c.show_output;
    CaseEntry entry = case_named("c");
    // Set on the entry because the ignored outcome carries no text; the reporter writes it under
    // the same message member that a failure's text uses.
    entry.ignore_message = c.ignore_message;
    EXPECT_FALSE(
        reporter->test_finished(finished_test(entry, c.outcome, std::string(c.output), c.exec_time), tally))
        << c.what;
    // The newline is added here so that the rows can stay plain objects.
    EXPECT_EQ(out, std::string(c.expected) + "\n") << c.what;
  }
}

// The deviation is the largest sample minus the smallest: 1300.25 - 1200 = 100.25. The fourth
// number, the sum, is not written. A throughput of 0 means there is none, so the member is
// dropped, while 512 appears as mib_per_second.
TEST(JsonReporter, BenchmarkLine) {
  const struct {
    gild::BenchSamples samples;
    std::string_view expected;
  } cases[] = {
      {{1234.5, 1200.0, 1300.25, 99999.0, 0},
       R"({ "type": "bench", "name": "b", "median": 1234.5, "deviation": 100.25 })"},
      {{10.0, 10.0, 10.0, 10.0, 512},
       R"({ "type": "bench", "name": "b", "median": 10, "deviation": 0, "mib_per_second": 512 })"},
  };
  for (const auto& c : cases) {
    std::string out;
    const auto reporter = gild::make_json_reporter(gild::ConsoleSink::memory(out));
    gild::RunTally tally;
    // Output display is on and the call below passes output, a time and a padded name, yet the
    // expected lines have no stdout, no exec_time and no spaces after the name: a benchmark line
    // takes none of them.
    tally.show_output = true;
    EXPECT_FALSE(
        reporter->test_finished(finished_test(CaseEntry{entry_named("b"), gild::NamePadding::PadOnRight},
                                              TestOutcome::benchmarked(c.samples), "out", 5s),
                                tally));
    EXPECT_EQ(out, std::string(c.expected) + "\n");
  }
}

// After the leading total come passed, failed, ignored, measured and filtered_out, as the last row
// shows: 1, 2, 3, 1 and 5. Its total of 7 is the sum of the first four, so filtered tests are not
// in it. That row gives no time, and exec_time is missing from its line.
TEST(JsonReporter, SuiteFinished) {
  const struct {
    gild::RunTally tally;
    bool succeeded;
    std::string_view expected;
  } cases[] = {
      {counts(9, 9, 0, 0, 0, 0, 519'431'000ns), true,
       R"({ "type": "suite", "event": "ok", "passed": 9, "failed": 0, "ignored": 0, "measured": 0, "filtered_out": 0, "exec_time": 0.519431 })"},
      {counts(9, 8, 1, 0, 0, 0, 519'431'000ns), false,
       R"({ "type": "suite", "event": "failed", "passed": 8, "failed": 1, "ignored": 0, "measured": 0, "filtered_out": 0, "exec_time": 0.519431 })"},
      {counts(7, 1, 2, 3, 1, 5), false,
       R"({ "type": "suite", "event": "failed", "passed": 1, "failed": 2, "ignored": 3, "measured": 1, "filtered_out": 5 })"},
  };
  for (const auto& c : cases) {
    std::string out;
    const gild::Expected<bool> result =
        gild::make_json_reporter(gild::ConsoleSink::memory(out))->run_finished(c.tally);
    // Having a value means that the line was written. Whether the run succeeded is the value
    // itself, so a failed run is not an error.
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(*result, c.succeeded);
    EXPECT_EQ(out, std::string(c.expected) + "\n");
  }
}

// One write per line: a sink that refuses the second write has exactly the
// first line, and every operation hands its error back.
TEST(JsonReporter, EachLineIsOneWriteAndErrorsComeBack) {
  const std::error_code broken(EPIPE, std::system_category());
  std::string out;
  // The 1 is the number of writes the sink accepts before it answers with the given error.
  const auto reporter = gild::make_json_reporter(gild::ConsoleSink::failing(out, 1, broken));
  // Uses up the one accepted write. If the reporter split this line into two writes, the second
  // would be refused and this call would already return the error.
  EXPECT_FALSE(reporter->run_started(2, std::nullopt));
  EXPECT_EQ(reporter->test_started(case_named("a")), broken);
  EXPECT_EQ(reporter->test_timeout(case_named("a")), broken);
  EXPECT_EQ(
      reporter->test_finished(finished_test(case_named("a"), TestOutcome::failed(), "x"), gild::RunTally{}),
      broken);
  EXPECT_EQ(reporter->listing_started(), broken);
  // Even with an empty tally, which has no failures, a line that could not be written must give
  // the error and not a verdict of success.
  const gild::Expected<bool> finished = reporter->run_finished(gild::RunTally{});
  ASSERT_FALSE(finished.has_value());
  EXPECT_EQ(finished.error(), broken);
  EXPECT_EQ(out, R"({ "type": "suite", "event": "started", "test_count": 2 })"
                 "\n");
}

}  // namespace
