// A case's failures: the first ones kept whole, in order, the rest counted,
// and the message that lists them with the true total.

#include "suite/recorded_failures.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

namespace {

using gild::detail::RecordedFailure;
using gild::detail::RecordedFailures;

// The file and column are fixed, so at_line(12) prints as a.cpp:12:5.
constexpr gild::SourceLocation at_line(std::uint_least32_t line) {
  return gild::SourceLocation("a.cpp", line, 5);
}

TEST(RecordedFailures, KeepsTheFirstOnesAndCountsTheRest) {
  // With a limit of 2, four failures arrive: "one" and "two" are kept, "three" and the one without
  // text are only counted, giving total 4 and dropped 2.
  RecordedFailures failures(2);
  EXPECT_TRUE(failures.empty());
  failures.add({"one", at_line(1)});
  EXPECT_FALSE(failures.full());
  failures.add({"two", std::nullopt});
  EXPECT_TRUE(failures.full());
  failures.add({"three", at_line(3)});
  failures.count_without_text();
  EXPECT_FALSE(failures.empty());
  EXPECT_EQ(failures.total(), 4U);
  EXPECT_EQ(failures.dropped(), 2U);
  ASSERT_EQ(failures.kept().size(), 2U);
  EXPECT_EQ(failures.kept()[0].text, "one");
  EXPECT_EQ(failures.kept()[1].text, "two");
}

TEST(RecordedFailures, ACaseKeepsAHundred) {
  RecordedFailures failures;
  // Each text is its index, so a last kept text of "99" shows that the first hundred stayed and
  // later ones replaced none of them.
  for (int i = 0; i < 1000; ++i) failures.add({std::to_string(i), std::nullopt});
  EXPECT_EQ(failures.kept().size(), gild::detail::kept_failure_limit);
  EXPECT_EQ(gild::detail::kept_failure_limit, 100U);
  EXPECT_EQ(failures.kept().back().text, "99");
  EXPECT_EQ(failures.total(), 1000U);
}

TEST(RecordedFailures, TheMessageGivesTheTotalAndWhatWasLeftOut) {
  struct Row {
    int added;
    const char* message;
  };
  // Two failures fit the limit and need no closing line; three leave out 1, in the singular;
  // 1000002 leave out 1000000, in the plural.
  const Row rows[] = {
      {2, "2 failures:\na.cpp:1:5: failure 0\ncase.cpp:9:1: failure 1"},
      {3, "3 failures:\na.cpp:1:5: failure 0\ncase.cpp:9:1: failure 1\n... and 1 more failure"},
      {1000002,
       "1000002 failures:\na.cpp:1:5: failure 0\ncase.cpp:9:1: failure 1\n... and 1000000 more failures"},
  };
  for (const Row& row : rows) {
    RecordedFailures failures(2);
    for (int i = 0; i < row.added; ++i) {
      // Even failures carry a position and odd ones do not, so the second line of each message
      // falls back to the case's own position. The explicit std::optional gives both branches of
      // the conditional a common type.
      const std::optional<gild::SourceLocation> where = i % 2 == 0 ? std::optional(at_line(1)) : std::nullopt;
      failures.add({"failure " + std::to_string(i), where});
    }
    EXPECT_EQ(gild::detail::several_failures_text(failures, "case.cpp:9:1"), row.message) << row.added;
  }
}

TEST(RecordedFailures, APositionIsTheFailuresOrTheOneGiven) {
  EXPECT_EQ(gild::detail::failure_position(at_line(12), "case.cpp:1:1"), "a.cpp:12:5");
  EXPECT_EQ(gild::detail::failure_position(std::nullopt, "case.cpp:1:1"), "case.cpp:1:1");
  // With neither a position nor a fallback the result is empty text.
  EXPECT_EQ(gild::detail::failure_position(std::nullopt, {}), "");
}

}  // namespace
