#pragma once
// check_range_eq(left, right): two ranges (containers, arrays, spans) hold
// equal elements in the same order. When they do not, the failure names the
// first index where they differ, both elements there and both sizes,
// instead of printing the ranges whole:
//
//   assertion `left == right` failed[: context]
//   first difference at index 2 (left has 5 elements, right 6)
//     left[2]: 3
//    right[2]: 4
//
// An index past the end of one range shows "(past the end)".

#include <cstddef>
#include <optional>
#include <string>  // std::begin and std::end
#include <string_view>

#include "gild/debug_text.hpp"
#include "gild/detail/compare.hpp"
#include "gild/fail.hpp"
#include "gild/source_location.hpp"

namespace gild {

namespace detail {

std::string range_difference_text(std::string_view context, std::size_t index, std::size_t left_size,
                                  std::size_t right_size, const std::optional<std::string>& left_element,
                                  const std::optional<std::string>& right_element);

}  // namespace detail

template <class L, class R>
void check_range_eq(const L& left, const R& right, std::string_view context = {},
                    SourceLocation where = SourceLocation::current()) {
  auto left_at = std::begin(left);
  auto right_at = std::begin(right);
  const auto left_end = std::end(left);
  const auto right_end = std::end(right);
  std::size_t index = 0;
  while (left_at != left_end && right_at != right_end && detail::compare_equal(*left_at, *right_at)) {
    ++left_at;
    ++right_at;
    ++index;
  }
  if (left_at == left_end && right_at == right_end) return;
  std::optional<std::string> left_element;
  std::optional<std::string> right_element;
  if (left_at != left_end) left_element = debug_text(*left_at);
  if (right_at != right_end) right_element = debug_text(*right_at);
  std::size_t left_size = index;
  for (auto rest = left_at; rest != left_end; ++rest) ++left_size;
  std::size_t right_size = index;
  for (auto rest = right_at; rest != right_end; ++rest) ++right_size;
  fail(detail::range_difference_text(context, index, left_size, right_size, left_element, right_element),
       where);
}

}  // namespace gild
