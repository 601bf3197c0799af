// The expression checks' failure texts and the floating-point checks', in a
// table with a column per form: each row runs its check as the fatal form,
// which must throw the text, and as the non-fatal form inside a case, which
// must record the same text and let the case go on. An expression check's
// text names its macro, so a row's text spells it MACRO, which stands for
// GILD_CHECK in the fatal form and GILD_EXPECT in the other.

#include "gild/expression.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "gild/approx.hpp"
#include "gild/fail.hpp"
#include "gild/float_checks.hpp"
#include "suite/case_checks.hpp"

namespace {

// What both text helpers return when the check passes, so a row can expect success in the same
// column as a failure text.
constexpr const char* held = "<held>";

// Can be compared but has no printer, so failures have to fall back to a placeholder for it.
struct Opaque {
  int value;
  bool operator==(const Opaque&) const = default;
};

struct Money {
  int cents;
  bool operator==(const Money&) const = default;
};

enum class Colour { red, green };

}  // namespace

// The unnamed namespace is closed around the specializations because a template of gild cannot be
// specialized from inside an unrelated namespace. They must also come before the first check that
// prints these types.
template <>
struct gild::DebugPrinter<Money> {
  // Puts a dollar sign before the plain count of cents: Money{150} prints as "$150".
  static std::string text(const Money& money) { return "$" + std::to_string(money.cents); }
};

// A printer for a number wins over debug_text's own text in these checks.
template <>
struct gild::DebugPrinter<Colour> {
  static std::string text(const Colour& colour) { return colour == Colour::red ? "red" : "green"; }
};

namespace {

// The two forms are plain function pointers, so the lambdas that fill them cannot capture
// anything; each check has to be written with constants, temporaries or names of namespace scope.
struct Row {
  const char* label;
  void (*fatal)();
  void (*non_fatal)();
  std::string expected;
};

// Expands to two initializers, filling `fatal` and `non_fatal` of a Row from one spelling of the
// expression. The variadic parameter keeps an expression with commas whole, such as
// std::vector<int>{1, 2}. A macro used in the expression would be expanded before the check sees
// it, and the text would show the expansion.
#define BOTH_FORMS(...) [] { GILD_CHECK(__VA_ARGS__); }, [] { GILD_EXPECT(__VA_ARGS__); }
// The same for the ULP checks, which are functions: their texts name no macro, so the rows contain
// no MACRO to replace.
#define BOTH_ULPS(...) [] { gild::check_ulps_eq(__VA_ARGS__); }, [] { gild::expect_ulps_eq(__VA_ARGS__); }

// A check that holds returns normally and gives `held`. Another type of exception is not caught
// and fails the calling test.
std::string fatal_text(void (*call)()) {
  try {
    call();
  } catch (const gild::Failure& failure) {
    return failure.message();
  }
  return held;
}

// The least a case needs to be run here. None of these values appears in the rows' expected texts.
gild::TestEntry the_case() {
  gild::TestEntry entry;
  entry.name = "checked";
  entry.source_path = "tests/unit/expression_checks_test.cpp";
  entry.start_line = 1;
  entry.start_col = 1;
  return entry;
}

// A non-fatal failure is recorded while the body runs and reaches this function as a Failure
// thrown by run_with_case_checks. `went_on` tells that from a check that threw on the spot: in
// that case the assignment after call() is skipped and the prefix makes the text differ from what
// the row expects. It is declared outside the try block so that the handler can read it.
std::string non_fatal_text(void (*call)()) {
  bool went_on = false;
  try {
    const gild::Result result = gild::detail::run_with_case_checks(the_case(), [&] {
      call();
      went_on = true;
      return gild::Result::ok();
    });
    return result.is_ok() ? held : "result: " + result.error_message();
  } catch (const gild::Failure& failure) {
    return went_on ? failure.message() : "the case ended at the check: " + failure.message();
  }
}

std::string with_macro(std::string text, std::string_view macro) {
  // The search resumes where the replacement starts, so it ends only if `macro` does not itself
  // contain MACRO; neither name passed in does. The 5 is the length of that word.
  for (std::size_t at = text.find("MACRO"); at != std::string::npos; at = text.find("MACRO", at)) {
    text.replace(at, 5, macro);
  }
  return text;
}

// Rows expecting `held` pass through with_macro unchanged, so one comparison serves both outcomes.
// The label and form in the message identify the row, since all rows share these two lines.
void expect_texts(const std::vector<Row>& rows) {
  for (const Row& row : rows) {
    EXPECT_EQ(fatal_text(row.fatal), with_macro(row.expected, "GILD_CHECK")) << row.label << ", fatal";
    EXPECT_EQ(non_fatal_text(row.non_fatal), with_macro(row.expected, "GILD_EXPECT"))
        << row.label << ", non-fatal";
  }
}

// In the double row the sum is not the double nearest to 0.3, and the text must print enough
// digits to show why: 0.30000000000000004 against 0.3.
TEST(ExpressionChecks, ComparisonsShowTheExpressionAndBothValues) {
  expect_texts({
      {"==", BOTH_FORMS(1 + 1 == 3), "assertion `MACRO(1 + 1 == 3)` failed\n  left: 2\n right: 3"},
      {"!=", BOTH_FORMS(2 != 2), "assertion `MACRO(2 != 2)` failed\n  left: 2\n right: 2"},
      {"<", BOTH_FORMS(3 < 2), "assertion `MACRO(3 < 2)` failed\n  left: 3\n right: 2"},
      {"<=", BOTH_FORMS(3 <= 2), "assertion `MACRO(3 <= 2)` failed\n  left: 3\n right: 2"},
      {">", BOTH_FORMS(2 > 3), "assertion `MACRO(2 > 3)` failed\n  left: 2\n right: 3"},
      {">=", BOTH_FORMS(2 >= 3), "assertion `MACRO(2 >= 3)` failed\n  left: 2\n right: 3"},
      {"texts", BOTH_FORMS(std::string("ab") == "ac"),
       "assertion `MACRO(std::string(\"ab\") == \"ac\")` failed\n  left: \"ab\"\n right: \"ac\""},
      {"a vector", BOTH_FORMS(std::vector<int>{1, 2} == std::vector<int>{1, 3}),
       "assertion `MACRO(std::vector<int>{1, 2} == std::vector<int>{1, 3})` failed\n  left: [1, 2]\n right: "
       "[1, 3]"},
      {"an optional", BOTH_FORMS(std::optional<int>(4) == std::nullopt),
       "assertion `MACRO(std::optional<int>(4) == std::nullopt)` failed\n  left: optional(4)\n right: "
       "nullopt"},
      {"a double", BOTH_FORMS(0.1 + 0.2 == 0.3),
       "assertion `MACRO(0.1 + 0.2 == 0.3)` failed\n  left: 0.30000000000000004\n right: 0.3"},
      {"shifts bind before the comparison", BOTH_FORMS((1 << 3) == 9),
       "assertion `MACRO((1 << 3) == 9)` failed\n  left: 8\n right: 9"},
  });
}

// The language's own conversion would turn -1 into a large unsigned number, making -1 > 1u true
// and -1 equal to the 64-bit maximum. Compared by value both are false, so these checks must fail
// and print -1 as it was written.
TEST(ExpressionChecks, MixedSignednessComparesByValue) {
  expect_texts({
      {"-1 > 1u", BOTH_FORMS(-1 > 1u), "assertion `MACRO(-1 > 1u)` failed\n  left: -1\n right: 1"},
      {"-1 == UINT64_MAX", BOTH_FORMS(-1 == std::numeric_limits<std::uint64_t>::max()),
       "assertion `MACRO(-1 == std::numeric_limits<std::uint64_t>::max())` failed\n  left: -1\n"
       " right: 18446744073709551615"},
      {"-1 < 1u holds", BOTH_FORMS(-1 < 1u), held},
      {"1u == 1 holds", BOTH_FORMS(1u == 1), held},
  });
}

// A literal 0 converts to a null pointer only while it is a literal; once a check has taken it as
// an int operand, the comparison needs handling of its own. The failing rows show that a null raw
// pointer prints as nullptr, while the empty unique_ptr here prints as 0.
TEST(ExpressionChecks, PointersCompareWithNullptrAndZero) {
  expect_texts({
      {"null against nullptr holds", BOTH_FORMS(static_cast<int*>(nullptr) == nullptr), held},
      {"null against 0 holds", BOTH_FORMS(static_cast<int*>(nullptr) == 0), held},
      {"0 against null holds", BOTH_FORMS(0 == static_cast<const char*>(nullptr)), held},
      {"null != 0", BOTH_FORMS(static_cast<int*>(nullptr) != 0),
       "assertion `MACRO(static_cast<int*>(nullptr) != 0)` failed\n  left: nullptr\n right: 0"},
      {"a smart pointer against 0", BOTH_FORMS(std::unique_ptr<int>() != 0),
       "assertion `MACRO(std::unique_ptr<int>() != 0)` failed\n  left: 0\n right: 0"},
  });
}

// A failed bool adds no value line, since it could only say false; other types that convert to
// bool show what they held. Parentheses make the conditional and the && a single bool before the
// check sees them, so no operands are shown.
TEST(ExpressionChecks, APlainBooleanShowsItsValueUnlessABool) {
  expect_texts({
      {"a parenthesised conditional", BOTH_FORMS((1 > 2 ? true : false)),
       "assertion `MACRO((1 > 2 ? true : false))` failed"},
      {"a literal", BOTH_FORMS(false), "assertion `MACRO(false)` failed"},
      {"an empty optional", BOTH_FORMS(std::optional<int>()),
       "assertion `MACRO(std::optional<int>())` failed\n value: nullopt"},
      {"zero", BOTH_FORMS(0), "assertion `MACRO(0)` failed\n value: 0"},
      {"parenthesised &&", BOTH_FORMS((1 == 1 && 2 == 3)), "assertion `MACRO((1 == 1 && 2 == 3))` failed"},
      {"true", BOTH_FORMS(true), held},
      {"a pointer", BOTH_FORMS(&held), held},
  });
}

// The placeholder carries the full type name, default allocator included. One element type without
// a printer makes the whole vector unprintable, even the empty one on the right.
TEST(ExpressionChecks, PrintersAndPlaceholders) {
  expect_texts({
      {"a DebugPrinter", BOTH_FORMS(Money{150} == Money{200}),
       "assertion `MACRO(Money{150} == Money{200})` failed\n  left: $150\n right: $200"},
      {"a DebugPrinter of an enumeration", BOTH_FORMS(Colour::red == Colour::green),
       "assertion `MACRO(Colour::red == Colour::green)` failed\n  left: red\n right: green"},
      {"no way to print", BOTH_FORMS(Opaque{1} == Opaque{2}),
       "assertion `MACRO(Opaque{1} == Opaque{2})` failed\n  left: <unprintable (anonymous "
       "namespace)::Opaque>\n"
       " right: <unprintable (anonymous namespace)::Opaque>"},
      {"no way to print an element", BOTH_FORMS(std::vector<Opaque>{{1}} == std::vector<Opaque>{}),
       "assertion `MACRO(std::vector<Opaque>{{1}} == std::vector<Opaque>{})` failed\n"
       "  left: <unprintable std::vector<(anonymous namespace)::Opaque, "
       "std::allocator<(anonymous namespace)::Opaque> >>\n"
       " right: <unprintable std::vector<(anonymous namespace)::Opaque, "
       "std::allocator<(anonymous namespace)::Opaque> >>"},
      {"Approx", BOTH_FORMS(1.0 == gild::Approx(1.1)),
       "assertion `MACRO(1.0 == gild::Approx(1.1))` failed\n  left: 1\n right: Approx(1.1)"},
  });
}

TEST(ExpressionChecks, TextsOfSeveralLinesShowTheLineDiff) {
  expect_texts({
      {"==", BOTH_FORMS(std::string("one\ntwo\nthree\n") == std::string_view("one\n2\nthree\n")),
       "assertion `MACRO(std::string(\"one\\ntwo\\nthree\\n\") == std::string_view(\"one\\n2\\nthree\\n\"))` "
       "failed\n"
       "the texts differ at line 2, column 1 (left has 3 lines, right 3 lines)\n"
       "--- left\n+++ right\n@@ -1,3 +1,3 @@\n one\n-two\n+2\n three\n"},
      {"one line each: the values", BOTH_FORMS(std::string("a") == std::string("b")),
       "assertion `MACRO(std::string(\"a\") == std::string(\"b\"))` failed\n  left: \"a\"\n right: \"b\""},
      {"!= of several lines: the values", BOTH_FORMS(std::string("a\n") != std::string("a\n")),
       "assertion `MACRO(std::string(\"a\\n\") != std::string(\"a\\n\"))` failed\n  left: \"a\\n\"\n"
       " right: \"a\\n\""},
  });
}

// The `true` after the name asks for negation: 1 == 1 holds, so the check fails and prints both
// sides as 1, while 1 == 2 passes. The name is only text for the message, and the first argument
// selects the fatal or the non-fatal form.
TEST(ExpressionChecks, TheLowerMacroNamesItsCheckAndNegates) {
  expect_texts({
      {"negated", [] { GILD_DETAIL_CHECK_EXPRESSION(::gild::detail::fatal, "REQUIRE_FALSE", true, 1 == 1); },
       [] { GILD_DETAIL_CHECK_EXPRESSION(::gild::detail::non_fatal, "REQUIRE_FALSE", true, 1 == 1); },
       "assertion `REQUIRE_FALSE(1 == 1)` failed\n  left: 1\n right: 1"},
      {"negated boolean",
       [] { GILD_DETAIL_CHECK_EXPRESSION(::gild::detail::fatal, "CHECK_FALSE", true, true); },
       [] { GILD_DETAIL_CHECK_EXPRESSION(::gild::detail::non_fatal, "CHECK_FALSE", true, true); },
       "assertion `CHECK_FALSE(true)` failed"},
      {"negated, holds",
       [] { GILD_DETAIL_CHECK_EXPRESSION(::gild::detail::fatal, "CHECK_FALSE", true, 1 == 2); },
       [] { GILD_DETAIL_CHECK_EXPRESSION(::gild::detail::non_fatal, "CHECK_FALSE", true, 1 == 2); }, held},
  });
}

TEST(ExpressionChecks, TheFunctionFormLetsACallerAddLines) {
  // The verdict is returned, not thrown: it holds the failure text, or nullopt when the check
  // passes, so the caller can extend the text before raising it.
  gild::detail::Verdict verdict =
      gild::detail::expression_verdict(GILD_DETAIL_DECOMPOSE("EXPECT_TRUE", false, 2 < 1));
  ASSERT_TRUE(verdict.has_value());
  EXPECT_EQ(*verdict, "assertion `EXPECT_TRUE(2 < 1)` failed\n  left: 2\n right: 1");
  // Here the relation is a template argument and the operands arrive already separated, so the
  // source text "a, b" has to be supplied by hand.
  const gild::detail::Verdict by_relation =
      gild::detail::expression_verdict<gild::detail::Relation::equal>({"EXPECT_EQ", "a, b", false}, 1, 2);
  EXPECT_EQ(by_relation, "assertion `EXPECT_EQ(a, b)` failed\n  left: 1\n right: 2");
  EXPECT_EQ(gild::detail::expression_verdict({"EXPECT_TRUE", "ready", false}, false),
            "assertion `EXPECT_TRUE(ready)` failed");
  EXPECT_EQ(gild::detail::expression_verdict({"EXPECT_TRUE", "ready", false}, true), std::nullopt);
}

TEST(ExpressionChecks, OperandsAreEvaluatedOnce) {
  int calls = 0;
  const auto next = [&calls] { return ++calls; };
  // next() gives 1, 2 and 3 in turn. If a check evaluated its operand again, the following
  // comparison would fail or the final count would exceed 3.
  GILD_CHECK(next() == 1);
  GILD_CHECK(next() == 2);
  GILD_CHECK(next());
  EXPECT_EQ(calls, 3);
}

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

// 0.1 + 0.2 lies one step above 0.3 and passes the default limit of 4. Two nextafter steps from
// 1.0 give 1.0000000000000004, one more than a limit of 1 allows. The two values near 1e-320
// differ by a minute amount but are about 4000 representable steps apart, so they fail.
TEST(FloatChecks, UlpsFailWithTheirLimitAndBothValues) {
  expect_texts({
      {"4 ULPs, holds", BOTH_ULPS(0.1 + 0.2, 0.3), held},
      {"far apart", BOTH_ULPS(1.0, 1.0001),
       "assertion `left == right within 4 ULPs` failed\n  left: 1\n right: 1.0001"},
      {"a limit of 1", BOTH_ULPS(1.0, std::nextafter(std::nextafter(1.0, 2.0), 2.0), 1),
       "assertion `left == right within 1 ULP` failed\n  left: 1\n right: 1.0000000000000004"},
      {"floats", BOTH_ULPS(1.0F, 1.001F),
       "assertion `left == right within 4 ULPs` failed\n  left: 1\n right: 1.001"},
      {"NaN", BOTH_ULPS(nan, nan),
       "assertion `left == right within 4 ULPs` failed\n  left: nan\n right: nan"},
      {"0 and -0 hold", BOTH_ULPS(0.0, -0.0), held},
      {"infinities hold", BOTH_ULPS(infinity, infinity), held},
      // By their bit patterns, as GoogleTest counts: the largest value is the
      // one next to infinity.
      {"the largest value and infinity hold", BOTH_ULPS(std::numeric_limits<double>::max(), infinity), held},
      {"different signs", BOTH_ULPS(1e-320, -1e-320),
       "assertion `left == right within 4 ULPs` failed\n  left: 1e-320\n right: -1e-320"},
  });
}

TEST(FloatChecks, Predicates) {
  using gild::detail::within_abs;
  using gild::detail::within_rel;
  using gild::detail::within_ulps;
  const double one_up = std::nextafter(1.0, 2.0);
  EXPECT_TRUE(within_ulps(1.0, one_up, 1));
  EXPECT_FALSE(within_ulps(1.0, std::nextafter(one_up, 2.0), 1));
  // The smallest positive and negative values are neighbours of zero on either side, and a limit
  // of 0 must not take them as equal.
  EXPECT_TRUE(within_ulps(std::nextafter(0.0, 1.0), std::nextafter(0.0, -1.0), 0) == false);
  EXPECT_TRUE(within_ulps(1.0F, std::nextafter(1.0F, 2.0F), 1));
  EXPECT_FALSE(within_ulps(nan, nan, 1000));
  EXPECT_TRUE(within_rel(100.0, 101.0, 0.01));
  EXPECT_FALSE(within_rel(100.0, 102.0, 0.01));
  EXPECT_FALSE(within_rel(nan, 1.0, 1.0));
  // Infinity minus infinity is NaN, which is not within any limit, so equal infinities cannot be
  // judged by their difference.
  EXPECT_TRUE(within_rel(infinity, infinity, 0.0));
  EXPECT_TRUE(within_abs(1.0, 1.5, 0.5));
  EXPECT_FALSE(within_abs(1.0, 1.5000001, 0.5));
  // NaN equals nothing, so even an infinite margin must not accept it.
  EXPECT_FALSE(within_abs(nan, nan, infinity));
}

TEST(FloatChecks, ApproxByEpsilonMarginAndScale) {
  using gild::Approx;
  EXPECT_TRUE(1.0 == Approx(1.0 + 1e-6));
  EXPECT_FALSE(1.0 == Approx(1.001));
  EXPECT_TRUE(Approx(1.001) != 1.0);
  // The difference of 0.001 is too much for the default tolerance but well inside an epsilon of
  // 0.01.
  EXPECT_TRUE(1.0 == Approx(1.001).epsilon(0.01));
  // A tolerance relative to 1e-9 is far smaller than the distance from there to 0. A margin of
  // 1e-8 is absolute and covers it, and so does a scale of 1.0, which keeps the tolerance from
  // shrinking with the target.
  EXPECT_TRUE(0.0 != Approx(1e-9));
  EXPECT_TRUE(0.0 == Approx(1e-9).margin(1e-8));
  EXPECT_TRUE(0.0 == Approx(1e-9).scale(1.0));
  EXPECT_TRUE(5 == Approx(5.0));
  EXPECT_TRUE(infinity == Approx(infinity));
  EXPECT_FALSE(nan == Approx(nan));
  EXPECT_EQ(gild::debug_text(Approx(2.5)), "Approx(2.5)");
}

}  // namespace
