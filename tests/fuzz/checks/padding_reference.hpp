#pragma once
// Where the padding marks of a terminfo capability lie, found the plain way:
// each "$<" from the left that a run of digits, '.', '*' and '/' and then a
// '>' follows is one mark, and the search goes on after it; any other "$<"
// is text, and the search goes on from its '<'.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz {

struct ByteRange {
  std::size_t begin;
  std::size_t end;

  bool operator==(const ByteRange&) const = default;
};

// The marks, in order; they never overlap.
std::vector<ByteRange> padding_marks(std::string_view capability);

// `text` with the ranges (in order, not overlapping) cut out.
std::string without_ranges(std::string_view text, const std::vector<ByteRange>& ranges);

}  // namespace fuzz
