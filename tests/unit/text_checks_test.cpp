// The failure texts of the checks added for suites ported from other
// frameworks: exceptions by exact message or of any type, conditions without
// a message, texts, regular expressions, line diffs and ranges.

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "gild/test.hpp"

namespace {

// Turns a check into text: the message of the gild::Failure it throws, or "<held>" when it returns
// normally. An exception of another type is not caught here and fails the surrounding test.
std::string message_of(const std::function<void()>& check) {
  try {
    check();
  } catch (const gild::Failure& failure) {
    return failure.message();
  }
  return "<held>";
}

struct CheckCase {
  const char* label;
  std::function<void()> check;
  const char* expected;
};

// Uses EXPECT, so one wrong text does not hide the rows after it; the label tells which row it
// was.
void expect_messages(const std::vector<CheckCase>& cases) {
  for (const CheckCase& c : cases) EXPECT_EQ(message_of(c.check), c.expected) << c.label;
}

// Passed as the callable to the exception checks. Its message contains "input" but not "output",
// which the rows on partial texts depend on.
void throws_runtime_error() { throw std::runtime_error("bad input: x"); }

// Shown through the stream's operator for the number it converts to.
struct Meters {
  int value;
  // The type has no comparison or stream operator of its own, so this implicit conversion is what
  // lets check_eq compare two values and print them as plain numbers.
  operator int() const { return value; }  // NOLINT(google-explicit-constructor): what is checked
};

// check_throws_with compares the whole message, so "bad input" fails against "bad input: x", while
// check_throws accepts a part of it. A type given as template argument is tested before the
// message: the logic_error row fails although the text is equal. Without a type anything thrown
// will do, even an int; that satisfies check_throws but not check_throws_with, as an int has no
// message to compare.
TEST(NewChecks, ExceptionsByExactMessageOrOfAnyType) {
  expect_messages({
      {"with, exact",
       [] { gild::check_throws_with<std::runtime_error>(throws_runtime_error, "bad input: x"); }, "<held>"},
      {"with, a part only",
       [] { gild::check_throws_with<std::runtime_error>(throws_runtime_error, "bad input"); },
       "assertion `throws std::runtime_error` failed: the message is not the expected one\n"
       "          message: \"bad input: x\"\n"
       " expected message: \"bad input\""},
      {"with, another type",
       [] { gild::check_throws_with<std::logic_error>(throws_runtime_error, "bad input: x"); },
       "assertion `throws std::logic_error` failed: another exception was thrown\n"
       "  thrown: `std::runtime_error`\n"
       " message: \"bad input: x\""},
      {"with, nothing", [] { gild::check_throws_with<std::runtime_error>([] {}, "x"); },
       "assertion `throws std::runtime_error` failed: nothing was thrown"},
      {"with, any type", [] { gild::check_throws_with(throws_runtime_error, "bad input: y"); },
       "assertion `throws` failed: the message is not the expected one\n"
       "          message: \"bad input: x\"\n"
       " expected message: \"bad input: y\""},
      {"with, any type, no message", [] { gild::check_throws_with([] { throw 7; }, "x"); },
       "assertion `throws` failed: the thrown value has no message\n thrown: `int`"},
      {"with, any type, nothing", [] { gild::check_throws_with([] {}, "x"); },
       "assertion `throws` failed: nothing was thrown"},
      {"any", [] { gild::check_throws([] { throw 7; }); }, "<held>"},
      {"any, nothing", [] { gild::check_throws([] {}); }, "assertion `throws` failed: nothing was thrown"},
      {"any with a part", [] { gild::check_throws(throws_runtime_error, "input"); }, "<held>"},
      {"any with a missing part", [] { gild::check_throws(throws_runtime_error, "output"); },
       "assertion `throws` failed: the message does not contain the expected text\n"
       "            message: \"bad input: x\"\n"
       " expected substring: \"output\""},
  });
}

// Values are quoted and escaped in the failure texts: a line feed appears as \n and each backslash
// of a pattern is doubled. An optional context follows the word "failed" after a colon.
// check_matches needs the pattern to cover the whole text, so "v1.22-rc" fails even though its
// beginning matches. A malformed pattern is also reported as a gild::Failure, but without the
// assertion heading; the words after its last colon come from the standard library and may differ
// with another one.
TEST(NewChecks, ConditionsNullAndTexts) {
  expect_messages({
      {"check without a message", [] { gild::check(1 > 2); }, "assertion `condition` failed"},
      {"check without a message holds", [] { gild::check(2 > 1); }, "<held>"},
      {"optional against nullopt", [] { gild::check_eq(std::optional<int>(3), std::nullopt); },
       "assertion `left == right` failed\n  left: optional(3)\n right: nullopt"},
      {"optional is nullopt", [] { gild::check_eq(std::optional<int>(), std::nullopt); }, "<held>"},
      {"contains", [] { gild::check_contains("hello world", "lo w"); }, "<held>"},
      {"contains, missing", [] { gild::check_contains("hello\nworld", "planet"); },
       "assertion `text contains part` failed\n text: \"hello\\nworld\"\n part: \"planet\""},
      {"starts with, context", [] { gild::check_starts_with("hello", "help", "the greeting"); },
       "assertion `text starts with prefix` failed: the greeting\n   text: \"hello\"\n prefix: \"help\""},
      {"ends with", [] { gild::check_ends_with("file.txt", ".cpp"); },
       "assertion `text ends with suffix` failed\n   text: \"file.txt\"\n suffix: \".cpp\""},
      {"matches the whole text", [] { gild::check_matches("v1.22", "v\\d+\\.\\d+"); }, "<held>"},
      {"matches, only a part", [] { gild::check_matches("v1.22-rc", "v\\d+\\.\\d+"); },
       "assertion `text matches pattern` failed\n    text: \"v1.22-rc\"\n pattern: \"v\\\\d+\\\\.\\\\d+\""},
      {"matches, not a pattern", [] { gild::check_matches("x", "(x"); },
       "check_matches: the pattern \"(x\" is not a regular expression: "
       "Mismatched '(' and ')' in regular expression"},
  });
}

TEST(NewChecks, LinesShowWhereAndADiff) {
  expect_messages({
      {"equal", [] { gild::check_lines_eq("a\nb\n", "a\nb\n"); }, "<held>"},
      {"one line changed",
       [] { gild::check_lines_eq("1\n2\n3\n4\n5\n6\n7\n8\n9\n", "1\n2\n3\n4\nfive\n6\n7\n8\n9\n"); },
       "assertion `left == right` failed\n"
       "the texts differ at line 5, column 1 (left has 9 lines, right 9 lines)\n"
       "--- left\n+++ right\n"
       "@@ -2,7 +2,7 @@\n 2\n 3\n 4\n-5\n+five\n 6\n 7\n 8\n"},
      {"a line added at the end, with context",
       [] { gild::check_lines_eq("a\nb\n", "a\nb\nc\n", "the report"); },
       "assertion `left == right` failed: the report\n"
       "the texts differ at line 3, column 1 (left has 2 lines, right 3 lines)\n"
       "--- left\n+++ right\n"
       "@@ -1,2 +1,3 @@\n a\n b\n+c\n"},
      {"a column inside a line and a carriage return", [] { gild::check_lines_eq("abc\r\nx\n", "abd\nx\n"); },
       "assertion `left == right` failed\n"
       "the texts differ at line 1, column 3 (left has 2 lines, right 2 lines)\n"
       "--- left\n+++ right\n"
       "@@ -1,2 +1,2 @@\n-abc\\r\n+abd\n x\n"},
      {"no final line feed", [] { gild::check_lines_eq("a\nb", "a\nb\n"); },
       "assertion `left == right` failed\n"
       "the texts differ at line 2, column 2 (left has 2 lines, right 2 lines)\n"
       "--- left\n+++ right\n"
       "@@ -1,2 +1,2 @@\n a\n-b\n\\ No newline at end of text\n+b\n"},
      {"two changes far apart",
       [] { gild::check_lines_eq("x\n2\n3\n4\n5\n6\n7\n8\n9\n10\n", "1\n2\n3\n4\n5\n6\n7\n8\n9\nten\n"); },
       "assertion `left == right` failed\n"
       "the texts differ at line 1, column 1 (left has 10 lines, right 10 lines)\n"
       "--- left\n+++ right\n"
       "@@ -1,4 +1,4 @@\n-x\n+1\n 2\n 3\n 4\n"
       "@@ -7,4 +7,4 @@\n 7\n 8\n 9\n-10\n+ten\n"},
      {"removed lines", [] { gild::check_lines_eq("a\nb\nc\n", "a\n"); },
       "assertion `left == right` failed\n"
       "the texts differ at line 2, column 1 (left has 3 lines, right 1 line)\n"
       "--- left\n+++ right\n"
       "@@ -1,3 +1 @@\n a\n-b\n-c\n"},
      {"from nothing", [] { gild::check_lines_eq("", "a\n"); },
       "assertion `left == right` failed\n"
       "the texts differ at line 1, column 1 (left has 0 lines, right 1 line)\n"
       "--- left\n+++ right\n"
       "@@ -0,0 +1 @@\n+a\n"},
  });
}

// Indexes count from 0, and the first difference is reported even when the lengths differ too. The
// two sides need not have the same container or element type.
TEST(NewChecks, RangesNameTheFirstDifference) {
  expect_messages({
      {"equal vectors",
       [] {
         // A vector and an array with the same elements count as equal.
         gild::check_range_eq(std::vector<int>{1, 2}, std::array<int, 2>{1, 2});
       },
       "<held>"},
      {"an element differs",
       [] {
         // The ranges have 5 and 6 elements, but the text names index 2, where 3 meets 4, and
         // mentions the lengths only beside it.
         gild::check_range_eq(std::vector<int>{1, 2, 3, 4, 5}, std::vector<int>{1, 2, 4, 4, 5, 6});
       },
       "assertion `left == right` failed\n"
       "first difference at index 2 (left has 5 elements, right 6)\n"
       "  left[2]: 3\n"
       " right[2]: 4"},
      {"left is shorter, with context",
       [] {
         // All elements of the shorter side match, so the difference is at index 1, its length,
         // where that side has no value to show.
         gild::check_range_eq(std::vector<std::string>{"a"}, std::vector<std::string>{"a", "b"}, "names");
       },
       "assertion `left == right` failed: names\n"
       "first difference at index 1 (left has 1 element, right 2)\n"
       "  left[1]: (past the end)\n"
       " right[1]: \"b\""},
      {"a built-in array",
       [] {
         // The array is a named variable, so its length is still part of its type when it is
         // passed on. Its int is compared with a long.
         const int seen[] = {7};
         gild::check_range_eq(seen, std::vector<long>{8});
       },
       "assertion `left == right` failed\n"
       "first difference at index 0 (left has 1 element, right 1)\n"
       "  left[0]: 7\n"
       " right[0]: 8"},
  });
}

// Covers forms that sit close to the ones above and have texts of their own, such as check_eq on
// vectors, which prints both lists whole instead of naming an index.
TEST(NewChecks, ExistingTextsStayAsTheyWere) {
  expect_messages({
      {"check_throws<E> with text",
       [] { gild::check_throws<std::runtime_error>(throws_runtime_error, "output"); },
       "assertion `throws std::runtime_error` failed: the message does not contain the expected text\n"
       "            message: \"bad input: x\"\n"
       " expected substring: \"output\""},
      {"a type that converts to a number", [] { gild::check_eq(Meters{1}, Meters{2}); },
       "assertion `left == right` failed\n  left: 1\n right: 2"},
      {"byte lists",
       [] {
         // The elements are a character type in C++, yet they have to be printed as the numbers 1
         // and 2, not as characters.
         gild::check_eq(std::vector<std::uint8_t>{1, 2}, std::vector<std::uint8_t>{1});
       },
       "assertion `left == right` failed\n  left: [1, 2]\n right: [1]"},
  });
}

}  // namespace
