#pragma once
// What each check of gild/checks.hpp finds, as a Verdict: nothing when it
// holds, its failure text when it does not; and the one way a failed
// check's text leaves it, thrown or recorded (conclude). A check's fatal and
// non-fatal forms call the same function here and differ only in the
// Disposition they hand to conclude; a check of another shape (an
// expression taken apart into its operands, say) makes a Verdict of its own
// and leaves the same way. Not API: everything here is in gild::detail.

#include <cstddef>
#include <cstdint>
#include <exception>
#include <optional>
#include <string>  // std::begin and std::end
#include <string_view>
#include <system_error>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include "gild/compare.hpp"
#include "gild/debug_text.hpp"
#include "gild/source_location.hpp"

namespace gild::detail {

// What a check found: nothing when it holds, its failure text when it does
// not. Every check is one function that gives this; its two forms differ
// only in what they do with the text.
using Verdict = std::optional<std::string>;

// What a failed check does with its text: fatal, throw it as the
// gild::Failure that ends the case; non-fatal, record it for the case that
// the calling thread works for. Both add the thread's section and context
// lines.
enum class Disposition { fatal, non_fatal };
using enum Disposition;

void report_failure(Disposition disposition, std::string text, SourceLocation where);

inline void conclude(Disposition disposition, Verdict verdict, SourceLocation where) {
  if (verdict) report_failure(disposition, std::move(*verdict), where);
}

inline Verdict condition_failure(bool condition, std::string_view message) {
  if (condition) return std::nullopt;
  return std::string(message);
}

// One side of a comparison failure: its debug text, or for a byte list the
// bytes themselves, whose text is written straight into the message. A list
// of n bytes reads as about 5n characters: making that text once, not twice,
// keeps a long mismatch's memory to the message itself.
struct DebugSide {
  std::string text;
  const std::uint8_t* bytes = nullptr;
  std::size_t byte_count = 0;
  bool is_byte_list = false;
};

template <class T>
DebugSide debug_side(const T& value) {
  if constexpr (byte_list<T>) {
    return {{}, byte_data(value), byte_size(value), true};
  } else {
    return {debug_text(value), nullptr, 0, false};
  }
}

// The comparison's text, made in one piece with room to spare at its end:
// the runner can then put the failure report's header in front of a long
// message where it lies, instead of copying it.
std::string comparison_failure_text(Relation relation, std::string_view context, const DebugSide& left,
                                    const DebugSide& right);
std::string near_failure_text(std::string_view tolerance, std::string_view context, const DebugSide& left,
                              const DebugSide& right);
std::string bad_tolerance_text(std::string_view tolerance);

template <Relation relation, class L, class R>
Verdict comparison_failure(const L& left, const R& right, std::string_view context) {
  if (holds<relation>(left, right)) return std::nullopt;
  return comparison_failure_text(relation, context, debug_side(left), debug_side(right));
}

// Laid out by hand: clang-format 14 mangles requires-clauses.
// clang-format off
template <class L, class R, class T>
concept near_arguments = std::is_arithmetic_v<L> && std::is_arithmetic_v<R> && std::is_arithmetic_v<T>;
// clang-format on

// Holds when left and right are equal (infinities included) or differ by at
// most `tolerance`; never for a NaN. The tolerance must not be negative.
template <class L, class R, class T>
Verdict near_failure(L left, R right, T tolerance, std::string_view context) {
  using Common = std::common_type_t<L, R, T>;
  using Value = std::conditional_t<std::is_floating_point_v<Common>, Common, double>;
  const Value a = static_cast<Value>(left);
  const Value b = static_cast<Value>(right);
  const Value limit = static_cast<Value>(tolerance);
  if (!(limit >= 0)) return bad_tolerance_text(debug_text(tolerance));
    // Equal values, infinities among them, are near whatever the tolerance;
    // exact equality is what is meant here.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wfloat-equal"
  if (a == b) return std::nullopt;
#pragma GCC diagnostic pop
  const Value difference = a > b ? a - b : b - a;
  if (difference <= limit) return std::nullopt;
  return near_failure_text(debug_text(tolerance), context, debug_side(left), debug_side(right));
}

// Two ranges that differ are shown by where: the first index, both elements
// there ("(past the end)" for a missing one) and both sizes, not whole.
std::string range_difference_text(std::string_view context, std::size_t index, std::size_t left_size,
                                  std::size_t right_size, const std::optional<std::string>& left_element,
                                  const std::optional<std::string>& right_element);

template <class L, class R>
Verdict range_failure(const L& left, const R& right, std::string_view context) {
  auto left_at = std::begin(left);
  auto right_at = std::begin(right);
  const auto left_end = std::end(left);
  const auto right_end = std::end(right);
  std::size_t index = 0;
  while (left_at != left_end && right_at != right_end && holds<Relation::equal>(*left_at, *right_at)) {
    ++left_at;
    ++right_at;
    ++index;
  }
  if (left_at == left_end && right_at == right_end) return std::nullopt;
  std::optional<std::string> left_element;
  std::optional<std::string> right_element;
  if (left_at != left_end) left_element = debug_text(*left_at);
  if (right_at != right_end) right_element = debug_text(*right_at);
  std::size_t left_size = index;
  for (auto rest = left_at; rest != left_end; ++rest) ++left_size;
  std::size_t right_size = index;
  for (auto rest = right_at; rest != right_end; ++rest) ++right_size;
  return range_difference_text(context, index, left_size, right_size, left_element, right_element);
}

Verdict contains_failure(std::string_view text, std::string_view part, std::string_view context);
Verdict starts_with_failure(std::string_view text, std::string_view prefix, std::string_view context);
Verdict ends_with_failure(std::string_view text, std::string_view suffix, std::string_view context);
Verdict matches_failure(std::string_view text, std::string_view pattern, std::string_view context);
Verdict lines_eq_failure(std::string_view left, std::string_view right, std::string_view context);

// The exception checks' texts. `expected` is the type asked for, or null
// where any will do; inside a handler, the texts name what is being handled.
std::string nothing_thrown_text(const std::type_info* expected);
std::string unexpected_thrown_text(const std::type_info* expected);
std::string thrown_text();
// What the thrown exception's what() is held to.
enum class MessageMatch { contains, exact };
Verdict message_mismatch(const std::type_info* expected, MessageMatch match, std::string_view message,
                         std::string_view wanted);

template <class E>
const std::type_info* type_asked_for() {
  if constexpr (std::is_void_v<E>) {
    return nullptr;
  } else {
    return &typeid(E);
  }
}

// Holds when `callable()` throws an E (or something derived from it); with
// E void, when it throws anything.
template <class E, class F>
Verdict throws_failure(F&& callable) {
  if constexpr (std::is_void_v<E>) {
    try {
      static_cast<void>(std::forward<F>(callable)());
    } catch (...) {
      return std::nullopt;
    }
  } else {
    try {
      static_cast<void>(std::forward<F>(callable)());
    } catch (const E&) {
      return std::nullopt;
    } catch (...) {
      return unexpected_thrown_text(&typeid(E));
    }
  }
  return nothing_thrown_text(type_asked_for<E>());
}

// Holds when `callable()` throws an E whose what() matches `wanted`; with E
// void, any std::exception whose what() does.
template <class E, MessageMatch match, class F>
Verdict message_failure(F&& callable, std::string_view wanted) {
  constexpr bool has_what = std::is_void_v<E> || std::is_base_of_v<std::exception, E>;
  constexpr bool by_part = match == MessageMatch::contains;
  static_assert(has_what || !by_part,
                "gild::check_throws with a text needs an exception type with what(): one derived from "
                "std::exception");
  static_assert(has_what || by_part,
                "gild::check_throws_with needs an exception type with what(): one derived from "
                "std::exception");
  if constexpr (!has_what) {
    return std::nullopt;  // never built: the assertions stop the compiler, and say why alone
  } else {
    using Caught = std::conditional_t<std::is_void_v<E>, std::exception, E>;
    try {
      static_cast<void>(std::forward<F>(callable)());
    } catch (const Caught& error) {
      return message_mismatch(type_asked_for<E>(), match, error.what(), wanted);
    } catch (...) {
      return unexpected_thrown_text(type_asked_for<E>());
    }
    return nothing_thrown_text(type_asked_for<E>());
  }
}

template <class F>
Verdict nothrow_failure(F&& callable) {
  try {
    static_cast<void>(std::forward<F>(callable)());
  } catch (...) {
    return thrown_text();
  }
  return std::nullopt;
}

std::string unexpected_error_text(std::string_view description);
std::string unexpected_error_text(const std::error_code& error);

inline Verdict error_failure(const std::error_code& error) {
  if (!error) return std::nullopt;
  return unexpected_error_text(error);
}

}  // namespace gild::detail
