#pragma once
// Floating-point equality by distance in units in the last place (ULPs):
//
//   fatal                       non-fatal                    fails unless
//   check_ulps_eq(a, b)         expect_ulps_eq(a, b)         a and b at most 4 ULPs apart
//   check_ulps_eq(a, b, n)      expect_ulps_eq(a, b, n)      ... at most n ULPs apart
//
// Both take two floats or two doubles (a float and a double compare as
// doubles). Equal values hold whatever their sign (0 and -0, two equal
// infinities); a NaN never does, nor two values of different sign. The
// failure says
//
//   assertion `left == right within 4 ULPs` failed
//     left: 0.1
//    right: 0.10000000000000014
//
// The predicates below are what gild::Approx and other frameworks' margins
// are made of; each is false for a NaN.

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "gild/check_failures.hpp"
#include "gild/source_location.hpp"

namespace gild {
namespace detail {

// a and b at most `max_ulps` representable values apart.
bool within_ulps(double left, double right, std::uint64_t max_ulps) noexcept;
bool within_ulps(float left, float right, std::uint64_t max_ulps) noexcept;
// |a - b| <= epsilon * max(|a|, |b|).
bool within_rel(double left, double right, double epsilon) noexcept;
// |a - b| <= margin.
bool within_abs(double left, double right, double margin) noexcept;

std::string ulps_failure_text(std::uint64_t max_ulps, std::string_view left, std::string_view right);

template <class T>
Verdict ulps_failure(T left, T right, std::uint64_t max_ulps) {
  if (within_ulps(left, right, max_ulps)) return std::nullopt;
  return ulps_failure_text(max_ulps, debug_text(left), debug_text(right));
}

// Laid out by hand: clang-format 14 mangles requires-clauses.
// clang-format off
template <class L, class R>
concept ulps_arguments = std::is_floating_point_v<L> && std::is_floating_point_v<R> &&
                         !std::is_same_v<L, long double> && !std::is_same_v<R, long double>;

template <class L, class R>
using UlpsValue = std::conditional_t<std::is_same_v<L, float> && std::is_same_v<R, float>, float, double>;
// clang-format on

inline constexpr std::uint64_t default_max_ulps = 4;

}  // namespace detail

// Laid out by hand: clang-format 14 mangles requires-clauses.
// clang-format off
template <class L, class R>
  requires detail::ulps_arguments<L, R>
void check_ulps_eq(L left, R right, std::uint64_t max_ulps = detail::default_max_ulps,
                   SourceLocation where = SourceLocation::current()) {
  using Value = detail::UlpsValue<L, R>;
  detail::conclude(detail::fatal,
                   detail::ulps_failure<Value>(static_cast<Value>(left), static_cast<Value>(right), max_ulps),
                   where);
}

template <class L, class R>
  requires detail::ulps_arguments<L, R>
void expect_ulps_eq(L left, R right, std::uint64_t max_ulps = detail::default_max_ulps,
                    SourceLocation where = SourceLocation::current()) {
  using Value = detail::UlpsValue<L, R>;
  detail::conclude(detail::non_fatal,
                   detail::ulps_failure<Value>(static_cast<Value>(left), static_cast<Value>(right), max_ulps),
                   where);
}
// clang-format on

}  // namespace gild
