#pragma once
// Checks beyond check and check_eq (failure.hpp). Each throws gild::Failure at
// its caller's position when it does not hold:
//
//   check_ne(a, b)  check_lt(a, b)  check_le(a, b)  check_gt(a, b)  check_ge(a, b)
//       "assertion `left < right` failed[: context]\n  left: A\n right: B"
//   check_near(a, b, tolerance)
//       "assertion `|left - right| <= 0.001` failed[: context]\n  left: A\n right: B"
//   check_throws<E>(callable), check_throws<E>(callable, text)
//       the callable must throw an E (whose what() contains text); without
//       E, anything at all (a std::exception whose what() contains text)
//   check_throws_with<E>(callable, message), check_throws_with(callable, message)
//       the callable must throw an E (any std::exception without E) whose
//       what() is exactly the message
//   check_nothrow(callable)
//       the callable must throw nothing
//
// Values are shown with debug_text. Integers of mixed signedness compare by
// their mathematical values (-1 < 1u holds).

#include <exception>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include "gild/debug_text.hpp"
#include "gild/detail/compare.hpp"
#include "gild/fail.hpp"
#include "gild/source_location.hpp"

namespace gild {

// "assertion `<expression>` failed[: context]\n  left: L\n right: R"
std::string comparison_failure_text(std::string_view expression, std::string_view context,
                                    std::string_view left, std::string_view right);

namespace detail {

template <class L, class R>
[[noreturn]] void fail_comparison(std::string_view expression, const L& left, const R& right,
                                  std::string_view context, SourceLocation where) {
  fail(comparison_failure_text(expression, context, debug_text(left), debug_text(right)), where);
}

[[noreturn]] void fail_nothing_thrown(const std::type_info& expected, SourceLocation where);
// Inside a handler: the exception being handled is not the expected one.
[[noreturn]] void fail_other_thrown(const std::type_info& expected, SourceLocation where);
[[noreturn]] void fail_wrong_message(const std::type_info& expected, std::string_view message,
                                     std::string_view text, SourceLocation where);
// The same checks for any exception type.
[[noreturn]] void fail_nothing_thrown(SourceLocation where);
[[noreturn]] void fail_wrong_message(std::string_view message, std::string_view text, SourceLocation where);
// Inside a handler: the exception being handled has no message.
[[noreturn]] void fail_no_message(SourceLocation where);
// check_throws_with: the message is not exactly the expected one (expected
// is null for any type).
[[noreturn]] void fail_other_message(const std::type_info* expected, std::string_view message,
                                     std::string_view exact, SourceLocation where);
// Inside a handler: something was thrown where nothing should be.
[[noreturn]] void fail_thrown(SourceLocation where);
[[noreturn]] void fail_bad_tolerance(std::string_view tolerance, SourceLocation where);

}  // namespace detail

template <class L, class R>
void check_ne(const L& left, const R& right, std::string_view context = {},
              SourceLocation where = SourceLocation::current()) {
  if (detail::compare_equal(left, right)) {
    detail::fail_comparison("left != right", left, right, context, where);
  }
}

template <class L, class R>
void check_lt(const L& left, const R& right, std::string_view context = {},
              SourceLocation where = SourceLocation::current()) {
  if (!detail::compare_less(left, right)) {
    detail::fail_comparison("left < right", left, right, context, where);
  }
}

template <class L, class R>
void check_le(const L& left, const R& right, std::string_view context = {},
              SourceLocation where = SourceLocation::current()) {
  if (!detail::compare_less_equal(left, right)) {
    detail::fail_comparison("left <= right", left, right, context, where);
  }
}

template <class L, class R>
void check_gt(const L& left, const R& right, std::string_view context = {},
              SourceLocation where = SourceLocation::current()) {
  if (!detail::compare_greater(left, right)) {
    detail::fail_comparison("left > right", left, right, context, where);
  }
}

template <class L, class R>
void check_ge(const L& left, const R& right, std::string_view context = {},
              SourceLocation where = SourceLocation::current()) {
  if (!detail::compare_greater_equal(left, right)) {
    detail::fail_comparison("left >= right", left, right, context, where);
  }
}

// Holds when left and right are equal (infinities included) or differ by at
// most `tolerance`; never for a NaN. The tolerance must not be negative.
// Laid out by hand: clang-format 14 mangles requires-clauses.
// clang-format off
template <class L, class R, class T>
  requires(std::is_arithmetic_v<L> && std::is_arithmetic_v<R> && std::is_arithmetic_v<T>)
void check_near(L left, R right, T tolerance, std::string_view context = {},
                SourceLocation where = SourceLocation::current()) {
  // clang-format on
  using Common = std::common_type_t<L, R, T>;
  using Value = std::conditional_t<std::is_floating_point_v<Common>, Common, double>;
  const Value a = static_cast<Value>(left);
  const Value b = static_cast<Value>(right);
  const Value limit = static_cast<Value>(tolerance);
  if (!(limit >= 0)) detail::fail_bad_tolerance(debug_text(tolerance), where);
  if (a == b) return;
  const Value difference = a > b ? a - b : b - a;
  if (difference <= limit) return;
  detail::fail_comparison("|left - right| <= " + debug_text(tolerance), left, right, context, where);
}

// Holds when `callable()` throws an E (or something derived from it); with
// E left out, when it throws anything.
template <class E = void, class F>
void check_throws(F&& callable, SourceLocation where = SourceLocation::current()) {
  if constexpr (std::is_void_v<E>) {
    try {
      static_cast<void>(std::forward<F>(callable)());
    } catch (...) {
      return;
    }
    detail::fail_nothing_thrown(where);
  } else {
    try {
      static_cast<void>(std::forward<F>(callable)());
    } catch (const E&) {
      return;
    } catch (...) {
      detail::fail_other_thrown(typeid(E), where);
    }
    detail::fail_nothing_thrown(typeid(E), where);
  }
}

// Holds when `callable()` throws an E whose what() contains `text`; with E
// left out, any std::exception whose what() contains it.
template <class E = void, class F>
void check_throws(F&& callable, std::string_view text, SourceLocation where = SourceLocation::current()) {
  static_assert(std::is_void_v<E> || std::is_base_of_v<std::exception, E>,
                "gild::check_throws with a text needs an exception type with what(): one "
                "derived from std::exception");
  if constexpr (std::is_void_v<E>) {
    try {
      static_cast<void>(std::forward<F>(callable)());
    } catch (const std::exception& error) {
      const std::string_view message = error.what();
      if (message.find(text) != std::string_view::npos) return;
      detail::fail_wrong_message(message, text, where);
    } catch (...) {
      detail::fail_no_message(where);
    }
    detail::fail_nothing_thrown(where);
  } else {
    try {
      static_cast<void>(std::forward<F>(callable)());
    } catch (const E& error) {
      const std::string_view message = error.what();
      if (message.find(text) != std::string_view::npos) return;
      detail::fail_wrong_message(typeid(E), message, text, where);
    } catch (...) {
      detail::fail_other_thrown(typeid(E), where);
    }
    detail::fail_nothing_thrown(typeid(E), where);
  }
}

// Holds when `callable()` throws an E whose what() is exactly `message`; with
// E left out, any std::exception whose what() is.
template <class E = void, class F>
void check_throws_with(F&& callable, std::string_view message,
                       SourceLocation where = SourceLocation::current()) {
  static_assert(std::is_void_v<E> || std::is_base_of_v<std::exception, E>,
                "gild::check_throws_with needs an exception type with what(): one derived from "
                "std::exception");
  using Caught = std::conditional_t<std::is_void_v<E>, std::exception, E>;
  const std::type_info* expected = nullptr;
  if constexpr (!std::is_void_v<E>) expected = &typeid(E);
  try {
    static_cast<void>(std::forward<F>(callable)());
  } catch (const Caught& error) {
    const std::string_view thrown = error.what();
    if (thrown == message) return;
    detail::fail_other_message(expected, thrown, message, where);
  } catch (...) {
    if constexpr (std::is_void_v<E>) {
      detail::fail_no_message(where);
    } else {
      detail::fail_other_thrown(typeid(E), where);
    }
  }
  if constexpr (std::is_void_v<E>) {
    detail::fail_nothing_thrown(where);
  } else {
    detail::fail_nothing_thrown(typeid(E), where);
  }
}

// Holds when `callable()` returns without throwing.
template <class F>
void check_nothrow(F&& callable, SourceLocation where = SourceLocation::current()) {
  try {
    static_cast<void>(std::forward<F>(callable)());
  } catch (...) {
    detail::fail_thrown(where);
  }
}

}  // namespace gild
