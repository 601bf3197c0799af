/*
 * Pins down the exact text and source position with which the check functions fail. Most tests are
 * tables: each row wraps one check in a callable, `message_of` runs it and turns a `gild::Failure`
 * into its message, and `expect_messages` compares that with the expected text. Rows that should
 * pass expect a marker instead, so holding and failing checks share one path. The last test reads
 * the position stored in the failure rather than its message.
 */
#include "gild/checks.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Thrown to show what is reported for a type that does not derive from `std::exception`: its name,
// including the anonymous namespace, and no message line.
struct Custom {};

// The message that `check` fails with, or "<held>" when it holds.
std::string message_of(const std::function<void()>& check) {
  // Only `gild::Failure` is caught. Any other exception leaves the function and fails the calling
  // test, so it cannot be mistaken for a check that held.
  try {
    check();
  } catch (const gild::Failure& failure) {
    return failure.message();
  }
  return "<held>";
}

// One table row. `expected` is the complete message, compared byte for byte, or "<held>" for a
// check that must pass.
struct CheckCase {
  const char* label;
  std::function<void()> check;
  const char* expected;
};

void expect_messages(const std::vector<CheckCase>& cases) {
  // The label is printed on a mismatch, because every row reports from this same line.
  for (const CheckCase& c : cases) EXPECT_EQ(message_of(c.check), c.expected) << c.label;
}

// Ordered comparisons with NaN are false, so `check_lt` and `check_le` must fail on it whichever
// side it is on.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

TEST(Checks, ComparisonsFailWithTheLeftAndRightLines) {
  // Texts are shown quoted, and a double without a fraction is shown without a decimal point. The
  // mixed-sign rows require comparison by mathematical value: under the built-in conversions -1
  // would become 18446744073709551615 and equal the right side, and `1u < -1` would be true.
  expect_messages({
      {"ne, integers", [] { gild::check_ne(3, 3); },
       "assertion `left != right` failed\n  left: 3\n right: 3"},
      {"ne, texts with context", [] { gild::check_ne(std::string("a"), "a", "names differ"); },
       "assertion `left != right` failed: names differ\n  left: \"a\"\n right: \"a\""},
      {"lt, equal", [] { gild::check_lt(2, 2); }, "assertion `left < right` failed\n  left: 2\n right: 2"},
      {"lt, floating", [] { gild::check_lt(0.5, 0.25); },
       "assertion `left < right` failed\n  left: 0.5\n right: 0.25"},
      {"lt, NaN", [] { gild::check_lt(nan, 1.0); },
       "assertion `left < right` failed\n  left: nan\n right: 1"},
      {"le, greater", [] { gild::check_le(3u, 2u); },
       "assertion `left <= right` failed\n  left: 3\n right: 2"},
      {"le, NaN", [] { gild::check_le(1.0, nan); },
       "assertion `left <= right` failed\n  left: 1\n right: nan"},
      {"gt, equal", [] { gild::check_gt(std::string("b"), std::string("b")); },
       "assertion `left > right` failed\n  left: \"b\"\n right: \"b\""},
      {"ge, less with context", [] { gild::check_ge(-4, 7, "too few"); },
       "assertion `left >= right` failed: too few\n  left: -4\n right: 7"},
      {"ge, vectors",
       [] {
         // Vectors compare lexicographically: [1] is a proper prefix of [1, 0] and therefore less,
         // so "greater or equal" fails.
         gild::check_ge(std::vector<int>{1}, std::vector<int>{1, 0});
       },
       "assertion `left >= right` failed\n  left: [1]\n right: [1, 0]"},
      {"eq, mixed signs by value", [] { gild::check_eq(-1, std::uint64_t{18446744073709551615u}); },
       "assertion `left == right` failed\n  left: -1\n right: 18446744073709551615"},
      {"lt, mixed signs by value", [] { gild::check_lt(1u, -1); },
       "assertion `left < right` failed\n  left: 1\n right: -1"},
      {"ne, optionals", [] { gild::check_ne(std::optional<int>(), std::optional<int>()); },
       "assertion `left != right` failed\n  left: nullopt\n right: nullopt"},
  });
}

TEST(Checks, ComparisonsHoldWhenTheyShould) {
  // The lt row would fail under the built-in conversions, which turn -1 into a huge unsigned
  // number. The NaN row holds because NaN differs from everything, itself included.
  expect_messages({
      {"ne", [] { gild::check_ne(1, 2); }, "<held>"},
      {"ne, NaN is unequal to itself", [] { gild::check_ne(nan, nan); }, "<held>"},
      {"lt", [] { gild::check_lt(-1, 1u); }, "<held>"},
      {"le, equal", [] { gild::check_le(2.0, 2.0); }, "<held>"},
      {"gt", [] { gild::check_gt(std::int64_t{-1}, std::int8_t{-2}); }, "<held>"},
      {"ge", [] { gild::check_ge(std::string("b"), "a"); }, "<held>"},
  });
}

TEST(Checks, NearComparesWithinTheTolerance) {
  // The bound is inclusive: 1.0 and 1.5 are exactly 0.5 apart and pass with 0.5. Equal infinities
  // must pass although their difference is NaN, so a plain test of the difference is not enough. A
  // negative or NaN tolerance fails with a message of its own, even when both values are equal.
  expect_messages({
      {"too far", [] { gild::check_near(1.0, 1.5, 0.25); },
       "assertion `|left - right| <= 0.25` failed\n  left: 1\n right: 1.5"},
      {"too far, context", [] { gild::check_near(0.1f, 0.2f, 0.01f, "ratio"); },
       "assertion `|left - right| <= 0.01` failed: ratio\n  left: 0.1\n right: 0.2"},
      {"NaN never", [] { gild::check_near(nan, nan, 1.0); },
       "assertion `|left - right| <= 1` failed\n  left: nan\n right: nan"},
      {"infinities of two signs", [] { gild::check_near(infinity, -infinity, 1e300); },
       "assertion `|left - right| <= 1e+300` failed\n  left: inf\n right: -inf"},
      {"negative tolerance", [] { gild::check_near(1.0, 1.0, -0.5); },
       "check_near: the tolerance must be a number of at least 0, not -0.5"},
      {"NaN tolerance", [] { gild::check_near(1.0, 1.0, nan); },
       "check_near: the tolerance must be a number of at least 0, not nan"},
      {"within", [] { gild::check_near(0.1 + 0.2, 0.3, 1e-12); }, "<held>"},
      {"at the tolerance", [] { gild::check_near(1.0, 1.5, 0.5); }, "<held>"},
      {"equal infinities", [] { gild::check_near(infinity, infinity, 0.0); }, "<held>"},
      {"integers", [] { gild::check_near(10, 12, 2); }, "<held>"},
  });
}

TEST(Checks, ThrowsNamesWhatWasAndWasNotThrown) {
  // The type is judged before the text: a `std::range_error("x")` is reported as another exception
  // although its message contains "x". A failed check inside the callable counts as a thrown
  // exception too, and its line breaks appear escaped within the quoted message. Labels are
  // right-aligned, so "thrown" has one space more when a "message" line follows.
  expect_messages({
      {"nothing thrown", [] { gild::check_throws<std::out_of_range>([] {}); },
       "assertion `throws std::out_of_range` failed: nothing was thrown"},
      {"another exception",
       [] { gild::check_throws<std::out_of_range>([] { throw std::runtime_error("bad \"x\""); }); },
       "assertion `throws std::out_of_range` failed: another exception was thrown\n"
       "  thrown: `std::runtime_error`\n"
       " message: \"bad \\\"x\\\"\""},
      {"a value that is no exception", [] { gild::check_throws<std::exception>([] { throw 7; }); },
       "assertion `throws std::exception` failed: another exception was thrown\n"
       " thrown: `int`"},
      {"a failed check inside", [] { gild::check_throws<std::logic_error>([] { gild::check_eq(1, 2); }); },
       "assertion `throws std::logic_error` failed: another exception was thrown\n"
       "  thrown: `gild::Failure`\n"
       " message: \"assertion `left == right` failed\\n  left: 1\\n right: 2\""},
      {"wrong message",
       [] {
         // The type matches here and only the text does not, so the report shows the message
         // beside the substring that was looked for.
         gild::check_throws<std::invalid_argument>([] { throw std::invalid_argument("bad input"); },
                                                   "garbage");
       },
       "assertion `throws std::invalid_argument` failed: the message does not contain the expected text\n"
       "            message: \"bad input\"\n"
       " expected substring: \"garbage\""},
      {"text, nothing thrown", [] { gild::check_throws<std::invalid_argument>([] { return 1; }, "x"); },
       "assertion `throws std::invalid_argument` failed: nothing was thrown"},
      {"text, another exception",
       [] { gild::check_throws<std::invalid_argument>([] { throw std::range_error("x"); }, "x"); },
       "assertion `throws std::invalid_argument` failed: another exception was thrown\n"
       "  thrown: `std::range_error`\n"
       " message: \"x\""},
      {"derived type counts",
       [] { gild::check_throws<std::logic_error>([] { throw std::out_of_range("r"); }); }, "<held>"},
      {"message contains the text",
       [] {
         // The text may lie anywhere in the message, even across words: "input: g" is found inside
         // "bad input: garbage".
         gild::check_throws<std::runtime_error>([] { throw std::runtime_error("bad input: garbage"); },
                                                "input: g");
       },
       "<held>"},
      {"check_throws<Failure> catches a failed check",
       [] { gild::check_throws<gild::Failure>([] { gild::check(false, "no"); }, "no"); }, "<held>"},
  });
}

TEST(Checks, NothrowNamesWhatWasThrown) {
  // The last row shows that a value returned by the callable does not matter; only a throw fails
  // the check.
  expect_messages({
      {"exception", [] { gild::check_nothrow([] { throw std::length_error("too long"); }); },
       "assertion `does not throw` failed\n  thrown: `std::length_error`\n message: \"too long\""},
      {"value", [] { gild::check_nothrow([] { throw Custom{}; }); },
       "assertion `does not throw` failed\n thrown: `(anonymous namespace)::Custom`"},
      {"nothing", [] { gild::check_nothrow([] { return 5; }); }, "<held>"},
  });
}

TEST(Checks, FailAtTheCallersPosition) {
  // Gives the line stored in the failure, or 0 if the check held. No source line is numbered 0, so
  // a check that wrongly holds fails the comparison as well.
  const auto line_of = [](const std::function<void()>& check) {
    try {
      check();
    } catch (const gild::Failure& failure) {
      // The whole path is compared, so this holds only where the build records file names relative
      // to the directory that contains `tests`.
      EXPECT_STREQ(failure.where().file_name(), "tests/unit/checks_test.cpp");
      return failure.where().line();
    }
    return std::uint_least32_t{0};
  };
  // Each check stands on its own line, counted from here.
  // clang-format off
  const std::uint_least32_t first = __LINE__ + 1;
  // This line is `first`, and each later offset is the distance from it. Adding, removing or
  // wrapping a line in the block shifts the expectations below it, which is why formatting is
  // switched off.
  EXPECT_EQ(line_of([] { gild::check_ne(1, 1); }), first);
  EXPECT_EQ(line_of([] { gild::check_lt(1, 1); }), first + 1);
  EXPECT_EQ(line_of([] { gild::check_le(2, 1); }), first + 2);
  EXPECT_EQ(line_of([] { gild::check_gt(1, 1); }), first + 3);
  EXPECT_EQ(line_of([] { gild::check_ge(1, 2); }), first + 4);
  EXPECT_EQ(line_of([] { gild::check_near(1.0, 2.0, 0.5); }), first + 5);
  // A rejected tolerance fails by a different route than values too far apart, and must still name
  // the caller's line.
  EXPECT_EQ(line_of([] { gild::check_near(1.0, 2.0, -1.0); }), first + 6);
  // These four lines cover the separate ways to fail: nothing thrown, another type, nothing thrown
  // with a text given, and the right type with the wrong text.
  EXPECT_EQ(line_of([] { gild::check_throws<int>([] {}); }), first + 7);
  EXPECT_EQ(line_of([] { gild::check_throws<std::exception>([] { throw 1; }); }), first + 8);
  EXPECT_EQ(line_of([] { gild::check_throws<std::exception>([] {}, "x"); }), first + 9);
  EXPECT_EQ(line_of([] { gild::check_throws<std::exception>([] { throw std::logic_error("y"); }, "x"); }), first + 10);
  EXPECT_EQ(line_of([] { gild::check_nothrow([] { throw 1; }); }), first + 11);
  // clang-format on
}

}  // namespace
