#pragma once
// Every check, in two forms with the same arguments and the same failure
// text. The check_ form is fatal: it throws gild::Failure at its caller's
// position, which ends the case. The expect_ form is not: it records the
// failure and the case goes on; when it ends, it fails with every recorded
// failure in order, each with its position.
//
//   fatal                      non-fatal                    fails unless; says "assertion `X` failed"
//   check(c)                   expect(c)                    c; X is condition
//   check(c, message)          expect(c, message)           c; says the message alone
//   check_eq(a, b)             expect_eq(a, b)              a == b; X is left == right, then the values
//   check_ne(a, b)             expect_ne(a, b)              a != b; X is left != right, then the values
//   check_lt, check_le,        expect_lt, expect_le,        a < b, a <= b, a > b, a >= b; X is
//   check_gt, check_ge (a, b)  expect_gt, expect_ge (a, b)    left < right and so on, then the values
//   check_near(a, b, t)        expect_near(a, b, t)         a and b equal or at most t apart, never NaN;
//                                                             X is |left - right| <= t, then the values
//   check_throws<E>(f)         expect_throws<E>(f)          f() throws an E (without E, anything); X is
//                                                             throws E, then ": nothing was thrown" or
//                                                             ": another exception was thrown" and its
//                                                             type and message
//   check_throws<E>(f, part)   expect_throws<E>(f, part)    ... whose what() contains part (without E,
//                                                             any std::exception's)
//   check_throws_with<E>(f, m) expect_throws_with<E>(f, m)  ... whose what() is exactly m
//   check_nothrow(f)           expect_nothrow(f)            f() throws nothing; X is does not throw,
//                                                             then what was thrown
//   check_contains(t, part)    expect_contains(t, part)     X is text contains part, then both texts
//   check_starts_with(t, p)    expect_starts_with(t, p)     X is text starts with prefix, ...
//   check_ends_with(t, s)      expect_ends_with(t, s)       X is text ends with suffix, ...
//   check_matches(t, pattern)  expect_matches(t, pattern)   the whole of t matches the pattern (std::regex,
//                                                             ECMAScript); X is text matches pattern, ...
//   check_lines_eq(a, b)       expect_lines_eq(a, b)        X is left == right, then the first differing
//                                                             line and column and a unified diff
//   check_range_eq(a, b)       expect_range_eq(a, b)        X is left == right, then the first differing
//                                                             index, both elements there and both sizes
//   check_ok(error)            -                            "unexpected error: " and the description
//   unwrap(expected)           -                            the same; gives the value
//
// The comparisons and the text checks take an optional context text after
// their values, shown after the assertion: "assertion `left < right` failed:
// retries". The lines below it show each value with debug_text, labels
// right-aligned ("  left: 5\n right: 3"), texts in quoted form. Left is what
// was seen, right what was expected. Integers of mixed signedness compare by
// their mathematical values (-1 < 1u holds).
//
// A case keeps the text of its first 100 failures; the rest are counted, and
// its message ends with "... and N more failures". Non-fatal checks on other
// threads: in_this_case.hpp. Checks written as an expression (GILD_CHECK,
// GILD_EXPECT): expression.hpp; floating point by ULPs: float_checks.hpp,
// and gild::Approx: approx.hpp.

#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "gild/check_failures.hpp"
#include "gild/debug_text.hpp"
#include "gild/fail.hpp"
#include "gild/source_location.hpp"

namespace gild {

// gild/expected.hpp; unwrap's caller holds one, so this header needs only
// the name.
template <class T, class E>
class Expected;

// "assertion `<expression>` failed[: context]\n  left: L\n right: R", for a
// suite's own comparisons.
std::string comparison_failure_text(std::string_view expression, std::string_view context,
                                    std::string_view left, std::string_view right);

// The failure raised when a step that must succeed returned an error:
// "unexpected error: " and the error's description.
[[noreturn]] void fail_unexpected(std::string_view description,
                                  SourceLocation where = SourceLocation::current());

inline void check(bool condition, std::string_view message,
                  SourceLocation where = SourceLocation::current()) {
  detail::conclude(detail::fatal, detail::condition_failure(condition, message), where);
}

inline void expect(bool condition, std::string_view message,
                   SourceLocation where = SourceLocation::current()) {
  detail::conclude(detail::non_fatal, detail::condition_failure(condition, message), where);
}

inline void check(bool condition, SourceLocation where = SourceLocation::current()) {
  check(condition, "assertion `condition` failed", where);
}

inline void expect(bool condition, SourceLocation where = SourceLocation::current()) {
  expect(condition, "assertion `condition` failed", where);
}

// Each line below makes the two forms of one check of two values from its
// failure function.
#define GILD_DETAIL_VALUE_CHECK(name, failure)                                         \
  template <class L, class R>                                                          \
  void check_##name(const L& left, const R& right, std::string_view context = {},      \
                    SourceLocation where = SourceLocation::current()) {                \
    detail::conclude(detail::fatal, detail::failure(left, right, context), where);     \
  }                                                                                    \
  template <class L, class R>                                                          \
  void expect_##name(const L& left, const R& right, std::string_view context = {},     \
                     SourceLocation where = SourceLocation::current()) {               \
    detail::conclude(detail::non_fatal, detail::failure(left, right, context), where); \
  }

GILD_DETAIL_VALUE_CHECK(eq, comparison_failure<detail::Relation::equal>)
GILD_DETAIL_VALUE_CHECK(ne, comparison_failure<detail::Relation::not_equal>)
GILD_DETAIL_VALUE_CHECK(lt, comparison_failure<detail::Relation::less>)
GILD_DETAIL_VALUE_CHECK(le, comparison_failure<detail::Relation::less_equal>)
GILD_DETAIL_VALUE_CHECK(gt, comparison_failure<detail::Relation::greater>)
GILD_DETAIL_VALUE_CHECK(ge, comparison_failure<detail::Relation::greater_equal>)
GILD_DETAIL_VALUE_CHECK(range_eq, range_failure)
#undef GILD_DETAIL_VALUE_CHECK

// The same for the checks of two texts.
#define GILD_DETAIL_TEXT_CHECK(name, first, second)                                                         \
  inline void check_##name(std::string_view first, std::string_view second, std::string_view context = {},  \
                           SourceLocation where = SourceLocation::current()) {                              \
    detail::conclude(detail::fatal, detail::name##_failure(first, second, context), where);                 \
  }                                                                                                         \
  inline void expect_##name(std::string_view first, std::string_view second, std::string_view context = {}, \
                            SourceLocation where = SourceLocation::current()) {                             \
    detail::conclude(detail::non_fatal, detail::name##_failure(first, second, context), where);             \
  }

GILD_DETAIL_TEXT_CHECK(contains, text, part)
GILD_DETAIL_TEXT_CHECK(starts_with, text, prefix)
GILD_DETAIL_TEXT_CHECK(ends_with, text, suffix)
GILD_DETAIL_TEXT_CHECK(matches, text, pattern)
GILD_DETAIL_TEXT_CHECK(lines_eq, left, right)
#undef GILD_DETAIL_TEXT_CHECK

// Laid out by hand: clang-format 14 mangles requires-clauses.
// clang-format off
template <class L, class R, class T>
  requires detail::near_arguments<L, R, T>
void check_near(L left, R right, T tolerance, std::string_view context = {},
                SourceLocation where = SourceLocation::current()) {
  detail::conclude(detail::fatal, detail::near_failure(left, right, tolerance, context), where);
}

template <class L, class R, class T>
  requires detail::near_arguments<L, R, T>
void expect_near(L left, R right, T tolerance, std::string_view context = {},
                 SourceLocation where = SourceLocation::current()) {
  detail::conclude(detail::non_fatal, detail::near_failure(left, right, tolerance, context), where);
}
// clang-format on

template <class E = void, class F>
void check_throws(F&& callable, SourceLocation where = SourceLocation::current()) {
  detail::conclude(detail::fatal, detail::throws_failure<E>(std::forward<F>(callable)), where);
}

template <class E = void, class F>
void expect_throws(F&& callable, SourceLocation where = SourceLocation::current()) {
  detail::conclude(detail::non_fatal, detail::throws_failure<E>(std::forward<F>(callable)), where);
}

template <class E = void, class F>
void check_throws(F&& callable, std::string_view text, SourceLocation where = SourceLocation::current()) {
  auto verdict = detail::message_failure<E, detail::MessageMatch::contains>(std::forward<F>(callable), text);
  detail::conclude(detail::fatal, std::move(verdict), where);
}

template <class E = void, class F>
void expect_throws(F&& callable, std::string_view text, SourceLocation where = SourceLocation::current()) {
  auto verdict = detail::message_failure<E, detail::MessageMatch::contains>(std::forward<F>(callable), text);
  detail::conclude(detail::non_fatal, std::move(verdict), where);
}

template <class E = void, class F>
void check_throws_with(F&& callable, std::string_view message,
                       SourceLocation where = SourceLocation::current()) {
  auto verdict = detail::message_failure<E, detail::MessageMatch::exact>(std::forward<F>(callable), message);
  detail::conclude(detail::fatal, std::move(verdict), where);
}

template <class E = void, class F>
void expect_throws_with(F&& callable, std::string_view message,
                        SourceLocation where = SourceLocation::current()) {
  auto verdict = detail::message_failure<E, detail::MessageMatch::exact>(std::forward<F>(callable), message);
  detail::conclude(detail::non_fatal, std::move(verdict), where);
}

template <class F>
void check_nothrow(F&& callable, SourceLocation where = SourceLocation::current()) {
  detail::conclude(detail::fatal, detail::nothrow_failure(std::forward<F>(callable)), where);
}

template <class F>
void expect_nothrow(F&& callable, SourceLocation where = SourceLocation::current()) {
  detail::conclude(detail::non_fatal, detail::nothrow_failure(std::forward<F>(callable)), where);
}

inline void check_ok(std::error_code error, SourceLocation where = SourceLocation::current()) {
  detail::conclude(detail::fatal, detail::error_failure(error), where);
}

template <class T>
T unwrap(Expected<T, std::error_code> result, SourceLocation where = SourceLocation::current()) {
  if (!result) check_ok(result.error(), where);
  return std::move(result).value();
}

}  // namespace gild
