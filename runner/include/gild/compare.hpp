#pragma once
// The comparisons behind the checks: integers of mixed signedness compare by
// their mathematical values (-1 < 1u, -1 != UINT64_MAX), everything else
// through its own operators. Not API: everything here is in gild::detail.

#include <concepts>
#include <type_traits>
#include <utility>

namespace gild::detail {

// The integer types that std::cmp_equal and its siblings take: not bool and
// not the character types.
template <class T>
concept standard_integer =
    std::integral<T> && !std::same_as<std::remove_cv_t<T>, bool> &&
    !std::same_as<std::remove_cv_t<T>, char> && !std::same_as<std::remove_cv_t<T>, wchar_t> &&
    !std::same_as<std::remove_cv_t<T>, char8_t> && !std::same_as<std::remove_cv_t<T>, char16_t> &&
    !std::same_as<std::remove_cv_t<T>, char32_t>;

// What a comparison check asks of its two values. not_equal is the negation
// of equal, so that a type with only == can be checked both ways.
enum class Relation : unsigned char { equal, not_equal, less, less_equal, greater, greater_equal };

template <Relation relation, class L, class R>
constexpr bool holds(const L& left, const R& right) {
  if constexpr (relation == Relation::not_equal) {
    return !holds<Relation::equal>(left, right);
  } else if constexpr (standard_integer<L> && standard_integer<R>) {
    if constexpr (relation == Relation::equal) return std::cmp_equal(left, right);
    if constexpr (relation == Relation::less) return std::cmp_less(left, right);
    if constexpr (relation == Relation::less_equal) return std::cmp_less_equal(left, right);
    if constexpr (relation == Relation::greater) return std::cmp_greater(left, right);
    if constexpr (relation == Relation::greater_equal) return std::cmp_greater_equal(left, right);
  } else {
    // A check of equality means the operands' own ==, floating point too:
    // a suite that uses the checks under -Wfloat-equal asked for exactly
    // that comparison.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wfloat-equal"
    if constexpr (relation == Relation::equal) return static_cast<bool>(left == right);
#pragma GCC diagnostic pop
    if constexpr (relation == Relation::less) return static_cast<bool>(left < right);
    if constexpr (relation == Relation::less_equal) return static_cast<bool>(left <= right);
    if constexpr (relation == Relation::greater) return static_cast<bool>(left > right);
    if constexpr (relation == Relation::greater_equal) return static_cast<bool>(left >= right);
  }
}

}  // namespace gild::detail
