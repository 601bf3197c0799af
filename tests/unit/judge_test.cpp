/*
 * Checks how the result of a test case is decided, which takes two steps. judge_failure compares
 * what the case did with what its entry expects, and apply_time_check may then turn a pass into
 * TimeLimitExceeded; judge_case does both in that order. A failure is handed over as an optional
 * payload, and nullopt means that the case returned. Most checks are table rows whose outcome is
 * turned into one string by describe and compared with the expected text.
 */
#include "case/judge.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <utility>

namespace {

using gild::FailurePayload;
using gild::OutcomeKind;
using gild::ShouldFail;
using gild::TestEntry;
using gild::TestKind;
using gild::TestOutcome;
using namespace std::chrono_literals;

// The position 42:4 is what the expected messages end in, as in "at tests/suite.cpp:42:4". The
// test kind stays at its default here, so tests that judge time through the entry set it
// themselves.
TestEntry entry_with(ShouldFail should_fail, std::string_view source_path = "tests/suite.cpp") {
  TestEntry entry;
  entry.name = "some_case";
  entry.source_path = source_path;
  entry.start_line = 42;
  entry.start_col = 4;
  entry.should_fail = should_fail;
  return entry;
}

// "Passed", "Failed", "FailedWithMessage: <text>", ... so that one comparison
// checks the kind and the text together.
std::string describe(const TestOutcome& outcome) {
  // With no default label, a compiler can warn when a new outcome kind has no case here. The
  // return after the switch is reached only by a value outside the listed kinds.
  switch (outcome.kind) {
    case OutcomeKind::Passed: return "Passed";
    case OutcomeKind::Failed: return "Failed";
    case OutcomeKind::FailedWithMessage: return "FailedWithMessage: " + outcome.message;
    // The reason is added only when there is one: the message "no network" gives "Ignored: no
    // network", an empty message plain "Ignored".
    case OutcomeKind::Ignored: return outcome.message.empty() ? "Ignored" : "Ignored: " + outcome.message;
    case OutcomeKind::Benchmarked: return "Benchmarked";
    case OutcomeKind::TimeLimitExceeded: return "TimeLimitExceeded";
  }
  return "?";
}

// One row: what the entry expects, what the case did and the verdict as describe writes it. An
// empty source_path stands for an entry without a position, whose message then ends before " at ".
struct JudgeCase {
  const char* label;
  ShouldFail should_fail;
  std::optional<FailurePayload> failure;
  std::string_view source_path;
  const char* expected;
};

TEST(Judge, ShouldFailTable) {
  const auto text = [](const char* t) { return std::optional(FailurePayload::message(t)); };
  const std::optional<FailurePayload> returned;
  const std::optional<FailurePayload> non_text = FailurePayload::non_text("int");
  // The expected text is searched for inside the failure message, with case respected, and not the
  // other way round: "boom" is found in "ka-boom", but "boom!" is not found in "boom". An empty
  // expected text is found in "whatever". A failure without text satisfies Yes but not
  // YesWithText, as there is nothing to search. Mismatch messages show both texts quoted and
  // escaped, so a newline inside a failure message cannot break the layout of the lines.
  const JudgeCase cases[] = {
      {"no, returned", ShouldFail::No(), returned, "tests/suite.cpp", "Passed"},
      {"no, text failure", ShouldFail::No(), text("boom"), "tests/suite.cpp", "Failed"},
      {"no, non-text failure", ShouldFail::No(), non_text, "tests/suite.cpp", "Failed"},
      {"yes, text failure", ShouldFail::Yes(), text("anything"), "tests/suite.cpp", "Passed"},
      {"yes, non-text failure", ShouldFail::Yes(), non_text, "tests/suite.cpp", "Passed"},
      {"yes, returned", ShouldFail::Yes(), returned, "tests/suite.cpp",
       "FailedWithMessage: test did not fail as expected at tests/suite.cpp:42:4"},
      {"yes, returned, no source path", ShouldFail::Yes(), returned, "",
       "FailedWithMessage: test did not fail as expected"},
      {"with text, returned", ShouldFail::YesWithText("boom"), returned, "tests/suite.cpp",
       "FailedWithMessage: test did not fail as expected at tests/suite.cpp:42:4"},
      {"with text, returned, no source path", ShouldFail::YesWithText("boom"), returned, "",
       "FailedWithMessage: test did not fail as expected"},
      {"with text, exact", ShouldFail::YesWithText("boom"), text("boom"), "tests/suite.cpp", "Passed"},
      {"with text, inside", ShouldFail::YesWithText("boom"), text("big boom here"), "tests/suite.cpp",
       "Passed"},
      {"with text, at the end", ShouldFail::YesWithText("boom"), text("ka-boom"), "tests/suite.cpp",
       "Passed"},
      {"with empty text", ShouldFail::YesWithText(""), text("whatever"), "tests/suite.cpp", "Passed"},
      {"with text, other case", ShouldFail::YesWithText("boom"), text("Boom"), "tests/suite.cpp",
       "FailedWithMessage: failure message did not contain the expected text\n"
       "    failure message: \"Boom\"\n"
       " expected substring: \"boom\""},
      {"with text, quoted forms", ShouldFail::YesWithText("a\"b"), text("line\none\t\\"), "tests/suite.cpp",
       "FailedWithMessage: failure message did not contain the expected text\n"
       "    failure message: \"line\\none\\t\\\\\"\n"
       " expected substring: \"a\\\"b\""},
      {"with text, only a prefix matches", ShouldFail::YesWithText("boom!"), text("boom"), "tests/suite.cpp",
       "FailedWithMessage: failure message did not contain the expected text\n"
       "    failure message: \"boom\"\n"
       " expected substring: \"boom!\""},
      {"with text, non-text failure", ShouldFail::YesWithText("x"), non_text, "tests/suite.cpp",
       "FailedWithMessage: expected a failure with a text message\n"
       " found non-string value: `int`\n"
       "     expected substring: \"x\""},
  };
  for (const JudgeCase& c : cases) {
    const TestEntry entry = entry_with(c.should_fail, c.source_path);
    EXPECT_EQ(describe(gild::judge_failure(entry, c.failure)), c.expected) << c.label;
  }
}

TEST(Judge, MismatchLabelsAreRightAligned) {
  // Where ": " starts on the second and third line: after column 19 for the
  // wrong-message text, after column 23 for the non-text one.
  const auto colon_columns = [](const std::string& text) {
    // find gives the index of the newline, so one more is where the next line starts. Columns are
    // counted from there: four spaces and the 15 characters of "failure message" put the colon at
    // 19.
    const auto second = text.find('\n') + 1;
    const auto third = text.find('\n', second) + 1;
    return std::pair(text.find(": ", second) - second, text.find(": ", third) - third);
  };
  const TestEntry entry = entry_with(ShouldFail::YesWithText("t"));
  const TestOutcome wrong = gild::judge_failure(entry, FailurePayload::message("p"));
  const TestOutcome non_text = gild::judge_failure(entry, FailurePayload::non_text("int"));
  using Columns = std::pair<std::size_t, std::size_t>;
  // The other label has one space and 18 characters, which is 19 too.
  EXPECT_EQ(colon_columns(wrong.message), Columns(19, 19));
  // One space and the 22 characters of "found non-string value" make 23, and so do five spaces
  // before "expected substring". A change to either label needs new padding for both.
  EXPECT_EQ(colon_columns(non_text.message), Columns(23, 23));
}

// One row: a kind and a measured time against the default limits, of which only error_on_excess is
// set by the row. nullopt means that no time was measured, and such a case cannot exceed a limit.
struct TimeCase {
  const char* label;
  TestKind kind;
  bool error_on_excess;
  std::optional<gild::Duration> exec_time;
  const char* expected;
};

TEST(Judge, TimeCheckTable) {
  // Reaching the critical limit already counts as exceeding it: a unit test fails at 100ms and
  // passes at 99ms, and 1s - 1ns still passes for an integration test. The unknown kind has a
  // limit of 120s that does not come from the configured pairs.
  const TimeCase cases[] = {
      {"integration at the critical limit", TestKind::Integration, true, 1s, "TimeLimitExceeded"},
      {"integration just below", TestKind::Integration, true, 999ms, "Passed"},
      {"integration one nanosecond below", TestKind::Integration, true, 1s - 1ns, "Passed"},
      {"unit at its limit", TestKind::Unit, true, 100ms, "TimeLimitExceeded"},
      {"unit just below", TestKind::Unit, true, 99ms, "Passed"},
      {"doc example at its limit", TestKind::DocExample, true, 1000ms, "TimeLimitExceeded"},
      {"doc example just below", TestKind::DocExample, true, 999ms, "Passed"},
      {"unknown ignores the configured limits", TestKind::Unknown, true, 119s, "Passed"},
      {"unknown at 120 seconds", TestKind::Unknown, true, 120s, "TimeLimitExceeded"},
      {"over the limit without error_on_excess", TestKind::Integration, false, 5s, "Passed"},
      {"no time measured", TestKind::Integration, true, std::nullopt, "Passed"},
  };
  for (const TimeCase& c : cases) {
    gild::TimeLimits limits;
    limits.error_on_excess = c.error_on_excess;
    const TestOutcome outcome = gild::apply_time_check(TestOutcome::passed(), limits, c.kind, c.exec_time);
    EXPECT_EQ(describe(outcome), c.expected) << c.label;
  }
}

TEST(Judge, TimeCheckUsesTheConfiguredCriticalLimit) {
  gild::TimeLimits limits;
  limits.error_on_excess = true;
  // Well below the default of 100ms, so 7ms can only be too long if the configured value is used.
  limits.unit.critical = 7ms;
  EXPECT_EQ(describe(gild::apply_time_check(TestOutcome::passed(), limits, TestKind::Unit, 7ms)),
            "TimeLimitExceeded");
  EXPECT_EQ(describe(gild::apply_time_check(TestOutcome::passed(), limits, TestKind::Unit, 6ms)), "Passed");
  // The warn limit is for the reports only.
  limits.unit.warn = 1ms;
  // 2ms lies above the warn limit of 1ms and below the critical limit of 7ms, so it passes.
  EXPECT_EQ(describe(gild::apply_time_check(TestOutcome::passed(), limits, TestKind::Unit, 2ms)), "Passed");
}

TEST(Judge, FailingOutcomesNeverBecomeTimeLimitExceeded) {
  gild::TimeLimits limits;
  limits.error_on_excess = true;
  const TestOutcome outcomes[] = {TestOutcome::failed(), TestOutcome::failed_with_message("m"),
                                  TestOutcome::ignored()};
  for (const TestOutcome& outcome : outcomes) {
    // 10s is far above the integration limit of 1s, so a pass would be changed here; only the kind
    // of the outcome keeps it as it was.
    const TestOutcome checked = gild::apply_time_check(outcome, limits, TestKind::Integration, 10s);
    EXPECT_EQ(describe(checked), describe(outcome));
  }
}

TEST(Judge, NoTimeLimitsMeansNoTimeCheck) {
  // An hour is above even the 120s of the unknown kind, so the pass comes from the absent limits
  // and not from a generous one.
  EXPECT_EQ(describe(gild::apply_time_check(TestOutcome::passed(), std::nullopt, TestKind::Unit, 1h)),
            "Passed");
}

TEST(Judge, JudgeCaseChecksTimeOnlyAfterAPass) {
  gild::TimeLimits limits;
  limits.error_on_excess = true;
  TestEntry entry = entry_with(ShouldFail::Yes());
  // judge_case takes the kind from the entry, where apply_time_check gets it as an argument.
  // Integration has a critical limit of 1s, so 2s is too slow and 999ms is not.
  entry.test_kind = TestKind::Integration;
  // Failed as expected, and slow: the time check applies to the pass.
  EXPECT_EQ(describe(gild::judge_case(entry, FailurePayload::message("x"), limits, 2s)), "TimeLimitExceeded");
  // Did not fail as expected, and slow: stays the message.
  EXPECT_EQ(describe(gild::judge_case(entry, std::nullopt, limits, 2s)),
            "FailedWithMessage: test did not fail as expected at tests/suite.cpp:42:4");
  // The expectation is turned round on the same entry: now the failure gives Failed, which the 2s
  // do not change, and returning gives the pass.
  entry.should_fail = ShouldFail::No();
  EXPECT_EQ(describe(gild::judge_case(entry, FailurePayload::message("x"), limits, 2s)), "Failed");
  EXPECT_EQ(describe(gild::judge_case(entry, std::nullopt, limits, 999ms)), "Passed");
}

// A case that skipped itself is ignored with its reason whatever its mode
// says, and a slow one is not turned into a time-limit failure.
TEST(Judge, ASkippedCaseIsIgnoredWithItsReason) {
  gild::TimeLimits limits;
  limits.error_on_excess = true;
  // A skip travels as a failure payload. Judged like other failures it would be Failed under No
  // and a pass under Yes, which the 2s would then turn into TimeLimitExceeded, so it has to be
  // recognised before both steps.
  for (const ShouldFail should_fail :
       {ShouldFail::No(), ShouldFail::Yes(), ShouldFail::YesWithText("boom")}) {
    TestEntry entry = entry_with(should_fail);
    entry.test_kind = TestKind::Integration;
    EXPECT_EQ(describe(gild::judge_case(entry, FailurePayload::skipped("no network"), limits, 2s)),
              "Ignored: no network");
  }
}

}  // namespace
