#pragma once
// The comparisons behind the checks: integers of mixed signedness compare by
// their mathematical values (-1 < 1u, -1 != UINT64_MAX), everything else
// through its own operators.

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

template <class L, class R>
constexpr bool compare_equal(const L& left, const R& right) {
  if constexpr (standard_integer<L> && standard_integer<R>) {
    return std::cmp_equal(left, right);
  } else {
    return static_cast<bool>(left == right);
  }
}

template <class L, class R>
constexpr bool compare_less(const L& left, const R& right) {
  if constexpr (standard_integer<L> && standard_integer<R>) {
    return std::cmp_less(left, right);
  } else {
    return static_cast<bool>(left < right);
  }
}

template <class L, class R>
constexpr bool compare_less_equal(const L& left, const R& right) {
  if constexpr (standard_integer<L> && standard_integer<R>) {
    return std::cmp_less_equal(left, right);
  } else {
    return static_cast<bool>(left <= right);
  }
}

template <class L, class R>
constexpr bool compare_greater(const L& left, const R& right) {
  if constexpr (standard_integer<L> && standard_integer<R>) {
    return std::cmp_greater(left, right);
  } else {
    return static_cast<bool>(left > right);
  }
}

template <class L, class R>
constexpr bool compare_greater_equal(const L& left, const R& right) {
  if constexpr (standard_integer<L> && standard_integer<R>) {
    return std::cmp_greater_equal(left, right);
  } else {
    return static_cast<bool>(left >= right);
  }
}

}  // namespace gild::detail
