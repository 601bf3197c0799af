#pragma once
// Two texts compared line by line, for a failed check of multi-line texts:
// where they first differ, and a diff of their lines in unified form.

#include <cstddef>
#include <string>
#include <string_view>

namespace gild::detail {

struct FirstDifference {
  std::size_t line = 0;    // from 1
  std::size_t column = 0;  // from 1, in bytes
};

// Where `left` and `right` first differ; they must differ.
FirstDifference first_difference(std::string_view left, std::string_view right);

// "--- left\n+++ right\n@@ -1,3 +1,3 @@\n a\n-b\n+c\n d\n" with three lines of
// context around each change. Control characters in lines are escaped; a
// text that does not end with a line feed ends with "\ No newline at end".
// Past `max_edits` changed lines the diff is left out, with a line saying so.
std::string unified_line_diff(std::string_view left, std::string_view right, std::size_t max_edits = 2000);

}  // namespace gild::detail
