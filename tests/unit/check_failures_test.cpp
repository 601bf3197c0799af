/*
 * Checks how the captured output of a failed case is turned back into a list of failures, each
 * with file, line, column and message. The report is found by the case's name in its thread line.
 * Without such a report, a single failure is built from the outcome's text and the position in the
 * case's entry. Outcomes that are no failure give an empty list.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "report/check_failures.hpp"

namespace {

using gild::CheckFailure;
using gild::TestOutcome;

// The position 3:1 in tests/x.cpp is what a failure must carry when the output names none.
gild::CaseEntry entry(std::string_view name) {
  gild::CaseEntry made;
  made.name = name;
  made.source_path = "tests/x.cpp";
  made.start_line = 3;
  made.start_col = 1;
  return made;
}

constexpr std::string_view hint =
    "note: run with `GILD_BACKTRACE=1` environment variable to display a backtrace\n";

TEST(CheckFailures, ReadBackFromTheFailureReportInTheOutput) {
  // The path itself holds a colon, so line and column have to be split off from the right:
  // src/a:b.cpp, 10, 5. The message keeps its inner line break but ends before the hint and
  // without a final line feed.
  const std::string output =
      "printed first\n\nthread 'c' (42) failed at src/a:b.cpp:10:5:\nboom\n  left: 1\n" + std::string(hint);
  EXPECT_EQ(gild::check_failures(entry("c"), TestOutcome::failed(), output),
            (std::vector<CheckFailure>{{"src/a:b.cpp", 10, 5, "boom\n  left: 1"}}));
}

TEST(CheckFailures, SeveralRecordedFailuresEachAtTheirOwnPlace) {
  // The thread line's position, 3:1, is not reported here, because each listed failure brings its
  // own. The count line and the closing "... and 1 more failure" are no entries either, so three
  // announced failures give two results.
  const std::string output =
      "\nthread 'c' (42) failed at tests/x.cpp:3:1:\n3 failures:\ntests/x.cpp:10:5: one\n  left: 1\n"
      "tests/y.cpp:11:6: two: with a colon\n... and 1 more failure\n";
  EXPECT_EQ(gild::check_failures(entry("c"), TestOutcome::failed(), output),
            (std::vector<CheckFailure>{{"tests/x.cpp", 10, 5, "one\n  left: 1"},
                                       {"tests/y.cpp", 11, 6, "two: with a colon"}}));
}

TEST(CheckFailures, WithoutAReportTheCasePositionStandsIn) {
  EXPECT_EQ(gild::check_failures(entry("c"), TestOutcome::failed(), "no report here\n"),
            (std::vector<CheckFailure>{{"tests/x.cpp", 3, 1, "failed"}}));
  EXPECT_EQ(gild::check_failures(entry("c"), TestOutcome::failed_with_message("it passed"), ""),
            (std::vector<CheckFailure>{{"tests/x.cpp", 3, 1, "it passed"}}));
  EXPECT_EQ(gild::check_failures(entry("c"), TestOutcome::time_limit_exceeded(), ""),
            (std::vector<CheckFailure>{{"tests/x.cpp", 3, 1, "time limit exceeded"}}));
  // Another case's report is not this case's.
  EXPECT_EQ(
      gild::check_failures(entry("c"), TestOutcome::failed(), "\nthread 'd' (1) failed at a.cpp:1:1:\nx\n"),
      (std::vector<CheckFailure>{{"tests/x.cpp", 3, 1, "failed"}}));
}

TEST(CheckFailures, NoneForWhatDidNotFail) {
  EXPECT_TRUE(gild::check_failures(entry("c"), TestOutcome::passed(), "").empty());
  EXPECT_TRUE(gild::check_failures(entry("c"), TestOutcome::ignored_because("why"), "").empty());
}

TEST(CheckFailures, FirstLineStopsAtEitherLineBreak) {
  // The carriage return already ends the line, so it must not stay behind after the "a".
  EXPECT_EQ(gild::first_line("a\r\nb"), "a");
  EXPECT_EQ(gild::first_line("a\nb"), "a");
  EXPECT_EQ(gild::first_line("whole"), "whole");
}

}  // namespace
