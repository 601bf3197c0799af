/*
 * Finds the padding marks in a capability as ordered half-open byte ranges, and cuts such ranges
 * out of a text by copying the stretches between them.
 */
#include "fuzz/checks/padding_reference.hpp"

namespace fuzz {

std::vector<ByteRange> padding_marks(std::string_view capability) {
  std::vector<ByteRange> marks;
  std::size_t from = 0;
  for (std::size_t start = capability.find("$<", from); start != std::string_view::npos;
       start = capability.find("$<", from)) {
    const std::size_t close = capability.find_first_not_of("0123456789.*/", start + 2);
    if (close != std::string_view::npos && close > start + 2 && capability[close] == '>') {
      marks.push_back({start, close + 1});
      from = close + 1;
    } else {
      // In "$<$<5>" the first "$<" has no digits behind it; resuming one byte on still finds the
      // mark from 2 to 6.
      from = start + 1;
    }
  }
  return marks;
}

std::string without_ranges(std::string_view text, const std::vector<ByteRange>& ranges) {
  std::string kept;
  std::size_t from = 0;
  for (const ByteRange& range : ranges) {
    kept.append(text.substr(from, range.begin - from));
    from = range.end;
  }
  kept.append(text.substr(from));
  return kept;
}

}  // namespace fuzz
