// Every check's failure text, in a table with a column per form: each row
// runs its call as the fatal check_ form, which must throw the text, and as
// the non-fatal expect_ form inside a case, which must record the same text
// and let the case go on.

#include "gild/checks.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "gild/entry.hpp"
#include "gild/expected.hpp"
#include "suite/case_checks.hpp"

namespace {

// Stands for "no failure" in the expected column, so that one string comparison covers both
// passing and failing rows.
constexpr const char* held = "<held>";

// An exception value without a message whose type sits in the anonymous namespace; the nothrow
// rows use it to check how such a type is named.
struct Custom {};

// Shown through the stream's operator for the number it converts to.
struct Meters {
  int value;
  operator int() const { return value; }  // NOLINT(google-explicit-constructor): what is checked
};

// These values live at namespace scope because the rows' lambdas capture nothing, which they must
// not do if they are to convert to plain function pointers. Such a lambda can still name objects
// of static storage.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();
const int seven[] = {7};

// Shared by the rows that look at one message in several ways: whole, by a part it has, and by a
// part it lacks.
void throws_runtime_error() { throw std::runtime_error("bad input: x"); }

// One check, called in both forms with the same arguments: the row's call
// follows `gild::check` and `gild::expect` (`_ne` for check_ne, nothing for
// check itself). A check with no non-fatal form has none in its row.
#define BOTH_FORMS(name, ...) [] { gild::check##name(__VA_ARGS__); }, [] { gild::expect##name(__VA_ARGS__); }

// BOTH_FORMS expands to two lambdas separated by a comma and so fills fatal and non_fatal at once;
// a row written with three items initializes all four members. A check without a non-fatal form
// writes its lambda and a nullptr instead.
struct Row {
  const char* label;
  void (*fatal)();
  void (*non_fatal)();
  const char* expected;
};

// The fatal form's text, or "<held>" when it returned.
std::string fatal_text(void (*call)()) {
  // Only gild::Failure is caught. Anything else that escapes a check leaves this function and
  // fails the whole test, so a check that lets a foreign exception through cannot be mistaken for
  // one that held.
  try {
    call();
  } catch (const gild::Failure& failure) {
    return failure.message();
  }
  return held;
}

// The case the non-fatal forms run in. They record their failures against a running case, so each
// call gets a fresh one and no row sees the failures of the row before.
gild::TestEntry the_case() {
  gild::TestEntry entry;
  entry.name = "checked";
  entry.source_path = "tests/unit/checks_test.cpp";
  entry.start_line = 1;
  entry.start_col = 1;
  return entry;
}

// The non-fatal form's text as the case it ran in fails with it, or "<held>"
// when the case passed.
std::string non_fatal_text(void (*call)()) {
  // Tells a recorded failure from a thrown one. Both reach the handler below as a gild::Failure,
  // but only a check that returned to its caller lets the body set this flag.
  bool went_on = false;
  try {
    // The body itself reports success, so a failure can come only from what the check recorded;
    // run_with_case_checks throws it after the body has ended.
    const gild::Result result = gild::detail::run_with_case_checks(the_case(), [&] {
      call();
      went_on = true;
      return gild::Result::ok();
    });
    // A failure handed back as a result instead of thrown gets a prefix, so it cannot match the
    // expected text by accident.
    return result.is_ok() ? held : "result: " + result.error_message();
  } catch (const gild::Failure& failure) {
    // When the flag is still false, the check threw at once like a fatal one. The prefix makes the
    // row fail even though the message itself would be right.
    return went_on ? failure.message() : "the case ended at the check: " + failure.message();
  }
}

// Runs each row in both forms against the same expected text. The label and the form are added to
// a mismatch, since all rows share this one place in the source. EXPECT_EQ rather than ASSERT_EQ
// lets the remaining rows run after a mismatch.
void expect_texts(const std::vector<Row>& rows) {
  for (const Row& row : rows) {
    EXPECT_EQ(fatal_text(row.fatal), row.expected) << row.label << ", fatal";
    if (row.non_fatal != nullptr) {
      EXPECT_EQ(non_fatal_text(row.non_fatal), row.expected) << row.label << ", non-fatal";
    }
  }
}

TEST(Checks, Conditions) {
  // The empty first macro argument pastes to plain gild::check and gild::expect. Without a message
  // the text says `condition` literally, whatever expression was passed; with one, the message is
  // the entire failure text and gets no prefix.
  expect_texts({
      {"without a message", BOTH_FORMS(, 1 > 2), "assertion `condition` failed"},
      {"without a message, holds", BOTH_FORMS(, 2 > 1), held},
      {"with a message", BOTH_FORMS(, false, "assertion failed: ready"), "assertion failed: ready"},
      {"with a message, holds", BOTH_FORMS(, true, "never"), held},
  });
}

TEST(Checks, ComparisonsFailWithTheLeftAndRightLines) {
  // Strings are shown quoted, byte lists as numbers, and context follows the colon on the first
  // line. Mixed signs compare by value: the built-in == would convert -1 to 18446744073709551615
  // and find the two equal, and the built-in < would make 1u less than -1. The NaN rows keep le
  // from being written as "not greater", which would hold for 1.0 and NaN. Sequences compare
  // element by element and a prefix is the smaller one, so [1] is not at least [1, 0].
  expect_texts({
      {"eq, context", BOTH_FORMS(_eq, 1, 0, "exit code mismatch for list_empty"),
       "assertion `left == right` failed: exit code mismatch for list_empty\n  left: 1\n right: 0"},
      {"eq, byte lists", BOTH_FORMS(_eq, std::vector<std::uint8_t>{1, 2}, std::vector<std::uint8_t>{1}),
       "assertion `left == right` failed\n  left: [1, 2]\n right: [1]"},
      {"eq, a type that converts to a number", BOTH_FORMS(_eq, Meters{1}, Meters{2}),
       "assertion `left == right` failed\n  left: 1\n right: 2"},
      {"eq, optional against nullopt", BOTH_FORMS(_eq, std::optional<int>(3), std::nullopt),
       "assertion `left == right` failed\n  left: optional(3)\n right: nullopt"},
      {"ne, integers", BOTH_FORMS(_ne, 3, 3), "assertion `left != right` failed\n  left: 3\n right: 3"},
      {"ne, texts with context", BOTH_FORMS(_ne, std::string("a"), "a", "names differ"),
       "assertion `left != right` failed: names differ\n  left: \"a\"\n right: \"a\""},
      {"lt, equal", BOTH_FORMS(_lt, 2, 2), "assertion `left < right` failed\n  left: 2\n right: 2"},
      {"lt, floating", BOTH_FORMS(_lt, 0.5, 0.25),
       "assertion `left < right` failed\n  left: 0.5\n right: 0.25"},
      {"lt, NaN", BOTH_FORMS(_lt, nan, 1.0), "assertion `left < right` failed\n  left: nan\n right: 1"},
      {"le, greater", BOTH_FORMS(_le, 3u, 2u), "assertion `left <= right` failed\n  left: 3\n right: 2"},
      {"le, NaN", BOTH_FORMS(_le, 1.0, nan), "assertion `left <= right` failed\n  left: 1\n right: nan"},
      {"le, byte lists",
       BOTH_FORMS(_le, std::array<std::uint8_t, 2>{1, 201}, std::array<std::uint8_t, 2>{1, 200}),
       "assertion `left <= right` failed\n  left: [1, 201]\n right: [1, 200]"},
      {"gt, equal", BOTH_FORMS(_gt, std::string("b"), std::string("b")),
       "assertion `left > right` failed\n  left: \"b\"\n right: \"b\""},
      {"ge, less with context", BOTH_FORMS(_ge, -4, 7, "too few"),
       "assertion `left >= right` failed: too few\n  left: -4\n right: 7"},
      {"ge, vectors", BOTH_FORMS(_ge, std::vector<int>{1}, std::vector<int>{1, 0}),
       "assertion `left >= right` failed\n  left: [1]\n right: [1, 0]"},
      {"eq, mixed signs by value", BOTH_FORMS(_eq, -1, std::uint64_t{18446744073709551615u}),
       "assertion `left == right` failed\n  left: -1\n right: 18446744073709551615"},
      {"lt, mixed signs by value", BOTH_FORMS(_lt, 1u, -1),
       "assertion `left < right` failed\n  left: 1\n right: -1"},
      {"ne, optionals", BOTH_FORMS(_ne, std::optional<int>(), std::optional<int>()),
       "assertion `left != right` failed\n  left: nullopt\n right: nullopt"},
  });
}

TEST(Checks, ComparisonsHoldWhenTheyShould) {
  // The counterpart to the failing rows. With built-in operators, -1 < 1u would be false because
  // -1 becomes the largest unsigned value, and 0u >= -1 would be false for the same reason; both
  // have to hold here. NaN differs from itself, so check_ne accepts it twice.
  expect_texts({
      {"eq", BOTH_FORMS(_eq, 7, 7), held},
      {"eq, optional is nullopt", BOTH_FORMS(_eq, std::optional<int>(), std::nullopt), held},
      {"ne", BOTH_FORMS(_ne, 1, 2), held},
      {"ne, NaN is unequal to itself", BOTH_FORMS(_ne, nan, nan), held},
      {"lt", BOTH_FORMS(_lt, -1, 1u), held},
      {"le, equal", BOTH_FORMS(_le, 2.0, 2.0), held},
      {"gt", BOTH_FORMS(_gt, std::int64_t{-1}, std::int8_t{-2}), held},
      {"ge", BOTH_FORMS(_ge, std::string("b"), "a"), held},
      {"ge, mixed signs by value", BOTH_FORMS(_ge, 0u, -1), held},
  });
}

// The tolerance is part of the asserted expression in the failure text, and it is validated before
// the values count: 1.0 against 1.0 still fails with a tolerance of -0.5 or NaN. That text names
// check_near in the non-fatal form as well.
TEST(Checks, NearComparesWithinTheTolerance) {
  // The bound is inclusive: 1.0 and 1.5 are exactly 0.5 apart and pass with 0.5. Equal infinities
  // need more than a subtraction, since infinity minus infinity is NaN and NaN is not within 0.
  // Infinities of opposite sign are infinitely far apart, beyond even 1e300. The float row expects
  // 0.1 rather than the longer digits that a widening to double would bring out.
  expect_texts({
      {"too far", BOTH_FORMS(_near, 1.0, 1.5, 0.25),
       "assertion `|left - right| <= 0.25` failed\n  left: 1\n right: 1.5"},
      {"too far, context", BOTH_FORMS(_near, 0.1f, 0.2f, 0.01f, "ratio"),
       "assertion `|left - right| <= 0.01` failed: ratio\n  left: 0.1\n right: 0.2"},
      {"NaN never", BOTH_FORMS(_near, nan, nan, 1.0),
       "assertion `|left - right| <= 1` failed\n  left: nan\n right: nan"},
      {"infinities of two signs", BOTH_FORMS(_near, infinity, -infinity, 1e300),
       "assertion `|left - right| <= 1e+300` failed\n  left: inf\n right: -inf"},
      {"negative tolerance", BOTH_FORMS(_near, 1.0, 1.0, -0.5),
       "check_near: the tolerance must be a number of at least 0, not -0.5"},
      {"NaN tolerance", BOTH_FORMS(_near, 1.0, 1.0, nan),
       "check_near: the tolerance must be a number of at least 0, not nan"},
      {"within", BOTH_FORMS(_near, 0.1 + 0.2, 0.3, 1e-12), held},
      {"at the tolerance", BOTH_FORMS(_near, 1.0, 1.5, 0.5), held},
      {"equal infinities", BOTH_FORMS(_near, infinity, infinity, 0.0), held},
      {"integers", BOTH_FORMS(_near, 10, 12, 2), held},
  });
}

// With a type argument the thrown value must be of that type or derived from it; without one, any
// thrown value will do. A text argument additionally asks that the message contain it. The type is
// judged first, so a range_error whose message is the wanted "x" still fails as another exception.
TEST(Checks, ThrowsNamesWhatWasAndWasNotThrown) {
  // Labels are padded on the left so that their colons line up, with one space before the longest.
  // Messages are quoted with line breaks and quotes escaped, which keeps even the three-line text
  // of a nested check on one line. An int has no message, so its message line is left out, and
  // asking for a part of its message fails although any type was allowed. What the callable
  // returns is ignored: returning 1 counts as nothing thrown.
  expect_texts({
      {"nothing thrown", BOTH_FORMS(_throws<std::out_of_range>, [] {}),
       "assertion `throws std::out_of_range` failed: nothing was thrown"},
      {"another exception",
       BOTH_FORMS(_throws<std::out_of_range>, [] { throw std::runtime_error("bad \"x\""); }),
       "assertion `throws std::out_of_range` failed: another exception was thrown\n"
       "  thrown: `std::runtime_error`\n"
       " message: \"bad \\\"x\\\"\""},
      {"a value that is no exception", BOTH_FORMS(_throws<std::exception>, [] { throw 7; }),
       "assertion `throws std::exception` failed: another exception was thrown\n"
       " thrown: `int`"},
      {"a failed check inside", BOTH_FORMS(_throws<std::logic_error>, [] { gild::check_eq(1, 2); }),
       "assertion `throws std::logic_error` failed: another exception was thrown\n"
       "  thrown: `gild::Failure`\n"
       " message: \"assertion `left == right` failed\\n  left: 1\\n right: 2\""},
      {"wrong message",
       BOTH_FORMS(
           _throws<std::invalid_argument>, [] { throw std::invalid_argument("bad input"); }, "garbage"),
       "assertion `throws std::invalid_argument` failed: the message does not contain the expected text\n"
       "            message: \"bad input\"\n"
       " expected substring: \"garbage\""},
      {"text, nothing thrown",
       BOTH_FORMS(
           _throws<std::invalid_argument>, [] { return 1; }, "x"),
       "assertion `throws std::invalid_argument` failed: nothing was thrown"},
      {"text, another exception",
       BOTH_FORMS(
           _throws<std::invalid_argument>, [] { throw std::range_error("x"); }, "x"),
       "assertion `throws std::invalid_argument` failed: another exception was thrown\n"
       "  thrown: `std::range_error`\n"
       " message: \"x\""},
      {"text, the message lacks it", BOTH_FORMS(_throws<std::runtime_error>, throws_runtime_error, "output"),
       "assertion `throws std::runtime_error` failed: the message does not contain the expected text\n"
       "            message: \"bad input: x\"\n"
       " expected substring: \"output\""},
      {"derived type counts", BOTH_FORMS(_throws<std::logic_error>, [] { throw std::out_of_range("r"); }),
       held},
      {"message contains the text",
       BOTH_FORMS(
           _throws<std::runtime_error>, [] { throw std::runtime_error("bad input: garbage"); }, "input: g"),
       held},
      {"a failed check is a gild::Failure",
       BOTH_FORMS(
           _throws<gild::Failure>, [] { gild::check(false, "no"); }, "no"),
       held},
      {"any", BOTH_FORMS(_throws, [] { throw 7; }), held},
      {"any, nothing", BOTH_FORMS(_throws, [] {}), "assertion `throws` failed: nothing was thrown"},
      {"any with a part", BOTH_FORMS(_throws, throws_runtime_error, "input"), held},
      {"any with a missing part", BOTH_FORMS(_throws, throws_runtime_error, "output"),
       "assertion `throws` failed: the message does not contain the expected text\n"
       "            message: \"bad input: x\"\n"
       " expected substring: \"output\""},
      {"any with a part, no message",
       BOTH_FORMS(
           _throws, [] { throw 7; }, "x"),
       "assertion `throws` failed: the thrown value has no message\n thrown: `int`"},
      {"any with a part, nothing",
       BOTH_FORMS(
           _throws, [] {}, "x"),
       "assertion `throws` failed: nothing was thrown"},
  });
}

// Unlike check_throws, a matching part is not enough here: "bad input" occurs in "bad input: x"
// but fails as not the expected message.
TEST(Checks, ThrowsWithWantsTheExactMessage) {
  // The order of judgement is the same as for check_throws: first whether anything was thrown,
  // then its type, then its text. The logic_error row has the right text and still fails, because
  // the type is wrong.
  expect_texts({
      {"exact", BOTH_FORMS(_throws_with<std::runtime_error>, throws_runtime_error, "bad input: x"), held},
      {"a part only", BOTH_FORMS(_throws_with<std::runtime_error>, throws_runtime_error, "bad input"),
       "assertion `throws std::runtime_error` failed: the message is not the expected one\n"
       "          message: \"bad input: x\"\n"
       " expected message: \"bad input\""},
      {"another type", BOTH_FORMS(_throws_with<std::logic_error>, throws_runtime_error, "bad input: x"),
       "assertion `throws std::logic_error` failed: another exception was thrown\n"
       "  thrown: `std::runtime_error`\n"
       " message: \"bad input: x\""},
      {"nothing",
       BOTH_FORMS(
           _throws_with<std::runtime_error>, [] {}, "x"),
       "assertion `throws std::runtime_error` failed: nothing was thrown"},
      {"any type", BOTH_FORMS(_throws_with, throws_runtime_error, "bad input: y"),
       "assertion `throws` failed: the message is not the expected one\n"
       "          message: \"bad input: x\"\n"
       " expected message: \"bad input: y\""},
      {"any type, exact", BOTH_FORMS(_throws_with, throws_runtime_error, "bad input: x"), held},
      {"any type, no message",
       BOTH_FORMS(
           _throws_with, [] { throw 7; }, "x"),
       "assertion `throws` failed: the thrown value has no message\n thrown: `int`"},
      {"any type, nothing",
       BOTH_FORMS(
           _throws_with, [] {}, "x"),
       "assertion `throws` failed: nothing was thrown"},
  });
}

TEST(Checks, NothrowNamesWhatWasThrown) {
  // A standard exception shows its type and message, any other value only its type, with the label
  // then padded by a single space. The value 5 returned by the last callable does not matter.
  expect_texts({
      {"exception", BOTH_FORMS(_nothrow, [] { throw std::length_error("too long"); }),
       "assertion `does not throw` failed\n  thrown: `std::length_error`\n message: \"too long\""},
      {"value", BOTH_FORMS(_nothrow, [] { throw Custom{}; }),
       "assertion `does not throw` failed\n thrown: `(anonymous namespace)::Custom`"},
      {"nothing", BOTH_FORMS(_nothrow, [] { return 5; }), held},
  });
}

// The texts appear in quotes with control characters and backslashes escaped, so a line feed in
// the checked text cannot break the layout of the failure.
TEST(Checks, TextsAreShownQuoted) {
  // A pattern has to match from the first to the last character: v1.22 fits, while the "-rc" left
  // over in v1.22-rc makes it fail. The pattern's backslashes are doubled once by the failure text
  // and once more by the C++ literal, hence four in the expected string. A malformed pattern is
  // reported as such rather than as a mismatch.
  expect_texts({
      {"contains", BOTH_FORMS(_contains, "hello world", "lo w"), held},
      {"contains, missing", BOTH_FORMS(_contains, "hello\nworld", "planet"),
       "assertion `text contains part` failed\n text: \"hello\\nworld\"\n part: \"planet\""},
      {"starts with", BOTH_FORMS(_starts_with, "hello", "he"), held},
      {"starts with, context", BOTH_FORMS(_starts_with, "hello", "help", "the greeting"),
       "assertion `text starts with prefix` failed: the greeting\n   text: \"hello\"\n prefix: \"help\""},
      {"ends with", BOTH_FORMS(_ends_with, "file.txt", ".cpp"),
       "assertion `text ends with suffix` failed\n   text: \"file.txt\"\n suffix: \".cpp\""},
      {"ends with, holds", BOTH_FORMS(_ends_with, "file.txt", ".txt"), held},
      {"matches the whole text", BOTH_FORMS(_matches, "v1.22", "v\\d+\\.\\d+"), held},
      {"matches, only a part", BOTH_FORMS(_matches, "v1.22-rc", "v\\d+\\.\\d+"),
       "assertion `text matches pattern` failed\n    text: \"v1.22-rc\"\n pattern: \"v\\\\d+\\\\.\\\\d+\""},
      {"matches, not a pattern", BOTH_FORMS(_matches, "x", "(x"),
       "check_matches: the pattern \"(x\" is not a regular expression: "
       "Mismatched '(' and ')' in regular expression"},
  });
}

// The failure names the first differing line and column, both counted from 1, and then shows a
// unified diff with up to three unchanged lines around each change.
TEST(Checks, LinesShowWhereAndADiff) {
  expect_texts({
      {"equal", BOTH_FORMS(_lines_eq, "a\nb\n", "a\nb\n"), held},
      {"one line changed",
       BOTH_FORMS(_lines_eq, "1\n2\n3\n4\n5\n6\n7\n8\n9\n", "1\n2\n3\n4\nfive\n6\n7\n8\n9\n"),
       "assertion `left == right` failed\n"
       "the texts differ at line 5, column 1 (left has 9 lines, right 9 lines)\n"
       "--- left\n+++ right\n"
       "@@ -2,7 +2,7 @@\n 2\n 3\n 4\n-5\n+five\n 6\n 7\n 8\n"},
      {"a line added at the end, with context", BOTH_FORMS(_lines_eq, "a\nb\n", "a\nb\nc\n", "the report"),
       "assertion `left == right` failed: the report\n"
       "the texts differ at line 3, column 1 (left has 2 lines, right 3 lines)\n"
       "--- left\n+++ right\n"
       "@@ -1,2 +1,3 @@\n a\n b\n+c\n"},
      {"a column inside a line and a carriage return", BOTH_FORMS(_lines_eq, "abc\r\nx\n", "abd\nx\n"),
       "assertion `left == right` failed\n"
       "the texts differ at line 1, column 3 (left has 2 lines, right 2 lines)\n"
       "--- left\n+++ right\n"
       "@@ -1,2 +1,2 @@\n-abc\\r\n+abd\n x\n"},
      {"no final line feed", BOTH_FORMS(_lines_eq, "a\nb", "a\nb\n"),
       "assertion `left == right` failed\n"
       "the texts differ at line 2, column 2 (left has 2 lines, right 2 lines)\n"
       "--- left\n+++ right\n"
       "@@ -1,2 +1,2 @@\n a\n-b\n\\ No newline at end of text\n+b\n"},
      {"two changes far apart",
       BOTH_FORMS(_lines_eq, "x\n2\n3\n4\n5\n6\n7\n8\n9\n10\n", "1\n2\n3\n4\n5\n6\n7\n8\n9\nten\n"),
       "assertion `left == right` failed\n"
       "the texts differ at line 1, column 1 (left has 10 lines, right 10 lines)\n"
       "--- left\n+++ right\n"
       "@@ -1,4 +1,4 @@\n-x\n+1\n 2\n 3\n 4\n"
       "@@ -7,4 +7,4 @@\n 7\n 8\n 9\n-10\n+ten\n"},
      {"removed lines", BOTH_FORMS(_lines_eq, "a\nb\nc\n", "a\n"),
       "assertion `left == right` failed\n"
       "the texts differ at line 2, column 1 (left has 3 lines, right 1 line)\n"
       "--- left\n+++ right\n"
       "@@ -1,3 +1 @@\n a\n-b\n-c\n"},
      {"from nothing", BOTH_FORMS(_lines_eq, "", "a\n"),
       "assertion `left == right` failed\n"
       "the texts differ at line 1, column 1 (left has 0 lines, right 1 line)\n"
       "--- left\n+++ right\n"
       "@@ -0,0 +1 @@\n+a\n"},
  });
}

TEST(Checks, RangesNameTheFirstDifference) {
  // Only the elements are compared, so a vector equals an array with the same values, and int
  // elements can be checked against long ones. Indexes count from 0: [1, 2, 3, 4, 5] and [1, 2, 4,
  // 4, 5, 6] first differ at index 2, and the differing lengths are still reported. If one side is
  // a prefix of the other, the difference lies at the shorter one's length and that side reads
  // "(past the end)".
  expect_texts({
      {"equal vectors", BOTH_FORMS(_range_eq, std::vector<int>{1, 2}, std::array<int, 2>{1, 2}), held},
      {"an element differs",
       BOTH_FORMS(_range_eq, std::vector<int>{1, 2, 3, 4, 5}, std::vector<int>{1, 2, 4, 4, 5, 6}),
       "assertion `left == right` failed\n"
       "first difference at index 2 (left has 5 elements, right 6)\n"
       "  left[2]: 3\n"
       " right[2]: 4"},
      {"left is shorter, with context",
       BOTH_FORMS(_range_eq, std::vector<std::string>{"a"}, std::vector<std::string>{"a", "b"}, "names"),
       "assertion `left == right` failed: names\n"
       "first difference at index 1 (left has 1 element, right 2)\n"
       "  left[1]: (past the end)\n"
       " right[1]: \"b\""},
      {"a built-in array", BOTH_FORMS(_range_eq, seven, std::vector<long>{8}),
       "assertion `left == right` failed\n"
       "first difference at index 0 (left has 1 element, right 1)\n"
       "  left[0]: 7\n"
       " right[0]: 8"},
  });
}

TEST(Checks, ErrorsHaveOnlyTheFatalForm) {
  // The nullptr makes expect_texts skip the non-fatal run. An error code is shown by a name, its
  // number and the system's own text, so these rows depend on the platform's numbers and wording:
  // 2 for ENOENT and 32 for EPIPE. A default-constructed error_code has the value 0, which means
  // no error.
  expect_texts({
      {"check_ok", [] { gild::check_ok(std::error_code(ENOENT, std::system_category())); }, nullptr,
       "unexpected error: NotFound (os error 2): No such file or directory"},
      {"check_ok, no error", [] { gild::check_ok(std::error_code()); }, nullptr, held},
      {"unwrap",
       [] { (void)gild::unwrap(gild::Expected<int>(std::error_code(EPIPE, std::system_category()))); },
       nullptr, "unexpected error: BrokenPipe (os error 32): Broken pipe"},
      {"fail_unexpected", [] { gild::fail_unexpected("the tool is gone"); }, nullptr,
       "unexpected error: the tool is gone"},
  });
}

// A suite's own comparison lays its text out as the checks do.
TEST(Checks, ComparisonTextForASuitesOwnCheck) {
  // The arguments are the asserted expression, the context and the two sides. With no context, the
  // colon after "failed" disappears too.
  EXPECT_EQ(gild::comparison_failure_text("left ~ right", "", "1", "2"),
            "assertion `left ~ right` failed\n  left: 1\n right: 2");
  // The sides are inserted as given, so quoting them is up to the caller, and an empty side still
  // keeps its line.
  EXPECT_EQ(gild::comparison_failure_text("a", "why", "", "\"b\""),
            "assertion `a` failed: why\n  left: \n right: \"b\"");
}

// The line of each call, once fatal and once not: the position each failure
// reports.
TEST(Checks, FailAtTheCallersPosition) {
  // Returns the line a failure reports, or 0 when there was none; source lines start at 1, so 0
  // matches no row. The file name is checked with EXPECT because an ASSERT would need a lambda
  // that returns void.
  const auto fatal_line = [](void (*call)()) {
    try {
      call();
    } catch (const gild::Failure& failure) {
      EXPECT_STREQ(failure.where().file_name(), "tests/unit/checks_test.cpp");
      return failure.where().line();
    }
    return std::uint_least32_t{0};
  };
  // The failure surfaces only after the body has ended, yet it must carry the position of the
  // check and not the place where the case was run. The returned result is dropped, since the
  // position travels with the thrown failure.
  const auto non_fatal_line = [](void (*call)()) {
    try {
      (void)gild::detail::run_with_case_checks(the_case(), [call] {
        call();
        return gild::Result::ok();
      });
    } catch (const gild::Failure& failure) {
      EXPECT_STREQ(failure.where().file_name(), "tests/unit/checks_test.cpp");
      return failure.where().line();
    }
    return std::uint_least32_t{0};
  };
  // One table row per call. The expected lines are counted from __LINE__, so every row has to stay
  // on a single source line, and nothing may be inserted between the definition of first and the
  // last row, not even a comment: each row below it would then expect the wrong line. The macro
  // places both forms on the row's own line, which is why one number serves for both.
  struct Call {
    void (*fatal)();
    void (*non_fatal)();
    std::uint_least32_t line;
  };
  // Each row stands on its own line, counted from here.
  // clang-format off
  const std::uint_least32_t first = __LINE__ + 2;
  const Call calls[] = {
      {BOTH_FORMS(, false), first},
      {BOTH_FORMS(, false, "no"), first + 1},
      {BOTH_FORMS(_eq, 1, 2), first + 2},
      {BOTH_FORMS(_ne, 1, 1), first + 3},
      {BOTH_FORMS(_lt, 1, 1), first + 4},
      {BOTH_FORMS(_le, 2, 1), first + 5},
      {BOTH_FORMS(_gt, 1, 1), first + 6},
      {BOTH_FORMS(_ge, 1, 2), first + 7},
      {BOTH_FORMS(_near, 1.0, 2.0, 0.5), first + 8},
      {BOTH_FORMS(_near, 1.0, 2.0, -1.0), first + 9},
      {BOTH_FORMS(_throws<int>, [] {}), first + 10},
      {BOTH_FORMS(_throws<std::exception>, [] { throw 1; }), first + 11},
      {BOTH_FORMS(_throws<std::exception>, [] {}, "x"), first + 12},
      {BOTH_FORMS(_throws<std::exception>, [] { throw std::logic_error("y"); }, "x"), first + 13},
      {BOTH_FORMS(_throws_with, [] { throw std::logic_error("y"); }, "x"), first + 14},
      {BOTH_FORMS(_nothrow, [] { throw 1; }), first + 15},
      {BOTH_FORMS(_contains, "a", "b"), first + 16},
      {BOTH_FORMS(_starts_with, "a", "b"), first + 17},
      {BOTH_FORMS(_ends_with, "a", "b"), first + 18},
      {BOTH_FORMS(_matches, "a", "b"), first + 19},
      {BOTH_FORMS(_lines_eq, "a", "b"), first + 20},
      {BOTH_FORMS(_range_eq, std::vector<int>{1}, std::vector<int>{2}), first + 21},
      {[] { gild::check_ok(std::make_error_code(std::errc::io_error)); }, nullptr, first + 22},
  };
  // clang-format on
  for (const Call& call : calls) {
    EXPECT_EQ(fatal_line(call.fatal), call.line);
    if (call.non_fatal != nullptr) {
      EXPECT_EQ(non_fatal_line(call.non_fatal), call.line);
    }
  }
}

}  // namespace
