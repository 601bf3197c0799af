// The line diff is Myers' shortest edit script over the lines that remain
// once the common first and last lines are set aside.

#include "base/line_diff.hpp"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace gild::detail {
namespace {

// The lines are views without their line feeds, so the text they were split from must outlive
// them.
struct Lines {
  std::vector<std::string_view> lines;
  bool ends_with_line_feed = false;
};

// "a\nb\n" and "a\nb" both split into a and b, and only the flag tells them apart. Empty text
// gives no lines, while a lone line feed gives one empty line.
Lines split_lines(std::string_view text) {
  Lines split;
  split.ends_with_line_feed = !text.empty() && text.back() == '\n';
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) {
      split.lines.push_back(text.substr(start));
      break;
    }
    split.lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return split;
}

// The line as the diff shows it: control characters other than the tab as
// escapes, so that a carriage return or an escape sequence shows.
std::string shown(std::string_view line) {
  std::string text;
  for (const char c : line) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\r') {
      text += "\\r";
    } else if ((byte < 0x20 && c != '\t') || byte == 0x7F) {
      // Four characters and the terminator fit. The value comes from an unsigned char, so it
      // prints as exactly two hex digits; bytes from 0x80 up do not come here and are copied as
      // they are.
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\x%02x", byte);
      text += escape;
    } else {
      text += c;
    }
  }
  return text;
}

enum class Edit { Keep, Remove, Add };

struct Step {
  Edit edit;
  std::size_t left;   // index in left (Keep, Remove)
  std::size_t right;  // index in right (Keep, Add)
};

// The edit script from left[begin, left_end) to right[begin, right_end), or
// none past max_edits.
bool edit_script(const std::vector<std::string_view>& left, const std::vector<std::string_view>& right,
                 std::size_t begin, std::size_t left_end, std::size_t right_end, std::size_t max_edits,
                 std::vector<Step>& steps) {
  // Signed, because the diagonal k = x - y goes below zero once more lines are added than removed.
  const auto n = static_cast<std::ptrdiff_t>(left_end - begin);
  const auto m = static_cast<std::ptrdiff_t>(right_end - begin);
  const std::ptrdiff_t max_d = std::min<std::ptrdiff_t>(n + m, static_cast<std::ptrdiff_t>(max_edits));
  // Diagonals run from -max_d to max_d, and the search also looks at k - 1 and k + 1, so one spare
  // slot is needed at each end. With max_d 2 the offset is 3 and the seven slots cover -3 to 3.
  const std::ptrdiff_t offset = max_d + 1;
  // For each diagonal, the furthest x reached so far. The zeros matter: round 0 reads at(1) and so
  // starts at x = 0.
  std::vector<std::ptrdiff_t> v(static_cast<std::size_t>(2 * offset + 1), 0);
  std::vector<std::vector<std::ptrdiff_t>> trace;
  const auto at = [&](std::ptrdiff_t k) -> std::ptrdiff_t& {
    return v[static_cast<std::size_t>(k + offset)];
  };
  const auto same = [&](std::ptrdiff_t x, std::ptrdiff_t y) {
    return left[begin + static_cast<std::size_t>(x)] == right[begin + static_cast<std::size_t>(y)];
  };
  std::ptrdiff_t found_d = -1;
  for (std::ptrdiff_t d = 0; d <= max_d && found_d < 0; ++d) {
    // Saved before the round changes it, so trace[d] is the state after d - 1 edits, which the
    // walk back needs. The copies grow with the number of rounds, which max_edits bounds.
    trace.push_back(v);
    // An edit moves to a neighbouring diagonal, so d edits end on diagonals of d's parity.
    // Stepping by two leaves the neighbours read below as the previous round left them.
    for (std::ptrdiff_t k = -d; k <= d; k += 2) {
      // Coming from k + 1 keeps x and adds a right line; coming from k - 1 advances x and removes
      // a left line. The neighbour that has got further wins, and a tie goes to the removal.
      std::ptrdiff_t x = (k == -d || (k != d && at(k - 1) < at(k + 1))) ? at(k + 1) : at(k - 1) + 1;
      std::ptrdiff_t y = x - k;
      while (x < n && y < m && same(x, y)) {
        ++x;
        ++y;
      }
      at(k) = x;
      if (x >= n && y >= m) {
        found_d = d;
        break;
      }
    }
  }
  if (found_d < 0) return false;

  std::vector<Step> reversed;
  // Walks back from the end of both ranges to their start, so the steps come out last first. For b
  // against c the walk yields the Add, then the Remove, and the reversed insert puts the removal
  // first.
  std::ptrdiff_t x = n;
  std::ptrdiff_t y = m;
  for (std::ptrdiff_t d = found_d; d >= 0; --d) {
    const std::vector<std::ptrdiff_t>& before = trace[static_cast<std::size_t>(d)];
    const auto was = [&](std::ptrdiff_t k) { return before[static_cast<std::size_t>(k + offset)]; };
    const std::ptrdiff_t k = x - y;
    std::ptrdiff_t previous_k = 0;
    // Must repeat the choice of the forward search on the saved values, or the walk would leave
    // the path that was found.
    if (d > 0) previous_k = (k == -d || (k != d && was(k - 1) < was(k + 1))) ? k + 1 : k - 1;
    const std::ptrdiff_t previous_x = d > 0 ? was(previous_k) : 0;
    const std::ptrdiff_t previous_y = previous_x - previous_k;
    while (x > previous_x && y > previous_y) {
      --x;
      --y;
      reversed.push_back(
          {Edit::Keep, begin + static_cast<std::size_t>(x), begin + static_cast<std::size_t>(y)});
    }
    if (d > 0) {
      // The loop above has undone the matching lines, so one edit remains. An x already at its
      // previous value means that only y moved, which is an addition.
      if (x == previous_x) {
        --y;
        reversed.push_back({Edit::Add, 0, begin + static_cast<std::size_t>(y)});
      } else {
        --x;
        reversed.push_back({Edit::Remove, begin + static_cast<std::size_t>(x), 0});
      }
    }
  }
  steps.insert(steps.end(), reversed.rbegin(), reversed.rend());
  return true;
}

// `first` counts from 0. (0, 3) gives "1,3" and (4, 1) gives "5"; for an empty range `first` is
// already the number of lines before it, so (2, 0) gives "2,0".
std::string range_text(std::size_t first, std::size_t count) {
  // Unified diff numbers an empty range by the line before it.
  if (count == 0) return std::to_string(first) + ",0";
  if (count == 1) return std::to_string(first + 1);
  return std::to_string(first + 1) + "," + std::to_string(count);
}

}  // namespace

FirstDifference first_difference(std::string_view left, std::string_view right) {
  FirstDifference where{1, 1};
  const std::size_t common = std::min(left.size(), right.size());
  for (std::size_t i = 0; i < common && left[i] == right[i]; ++i) {
    if (left[i] == '\n') {
      ++where.line;
      where.column = 1;
    } else {
      ++where.column;
    }
  }
  return where;
}

std::string unified_line_diff(std::string_view left, std::string_view right, std::size_t max_edits) {
  const Lines a = split_lines(left);
  const Lines b = split_lines(right);
  // The final line feed is a difference of the last line.
  std::vector<std::string_view> left_lines = a.lines;
  std::vector<std::string_view> right_lines = b.lines;
  std::vector<bool> left_marked(left_lines.size(), false);
  std::vector<bool> right_marked(right_lines.size(), false);
  // A line is marked only if exactly one text lacks the final line feed. If both lack it, that is
  // no difference and nothing is said about it.
  if (a.ends_with_line_feed != b.ends_with_line_feed) {
    if (!a.ends_with_line_feed && !left_lines.empty()) left_marked.back() = true;
    if (!b.ends_with_line_feed && !right_lines.empty()) right_marked.back() = true;
  }
  const auto line_key = [](const std::vector<std::string_view>& lines, const std::vector<bool>& marked,
                           std::size_t i) { return std::pair(lines[i], static_cast<bool>(marked[i])); };

  std::size_t prefix = 0;
  while (prefix < left_lines.size() && prefix < right_lines.size() &&
         line_key(left_lines, left_marked, prefix) == line_key(right_lines, right_marked, prefix)) {
    ++prefix;
  }
  std::size_t left_end = left_lines.size();
  std::size_t right_end = right_lines.size();
  // Stopping at prefix keeps a line from being counted at both ends: for a, a against a, the
  // single right line already belongs to the prefix.
  while (left_end > prefix && right_end > prefix &&
         line_key(left_lines, left_marked, left_end - 1) ==
             line_key(right_lines, right_marked, right_end - 1)) {
    --left_end;
    --right_end;
  }

  std::vector<Step> steps;
  for (std::size_t i = 0; i < prefix; ++i) steps.push_back({Edit::Keep, i, i});
  // Lines that differ only in the missing line feed compare unequal here.
  std::vector<std::string> left_keys(left_lines.size());
  std::vector<std::string> right_keys(right_lines.size());
  std::vector<std::string_view> left_compared(left_lines);
  std::vector<std::string_view> right_compared(right_lines);
  if (!left_marked.empty() && left_marked.back()) {
    // Split lines hold no line feed, so the added one makes this key unequal to every line of the
    // other text. The view taken next points into left_keys, which must not be resized or changed
    // while the comparison runs.
    left_keys.back() = std::string(left_lines.back()) + '\n';
    left_compared.back() = left_keys.back();
  }
  if (!right_marked.empty() && right_marked.back()) {
    right_keys.back() = std::string(right_lines.back()) + '\n';
    right_compared.back() = right_keys.back();
  }
  // Appends to the kept prefix already in steps, and the loop after it appends the common tail, so
  // steps covers both texts from first line to last.
  if (!edit_script(left_compared, right_compared, prefix, left_end, right_end, max_edits, steps)) {
    return "(the texts differ in more than " + std::to_string(max_edits) + " lines: no diff is shown)\n";
  }
  for (std::size_t i = 0; i < left_lines.size() - left_end; ++i) {
    steps.push_back({Edit::Keep, left_end + i, right_end + i});
  }

  constexpr std::size_t context = 3;
  std::string diff = "--- left\n+++ right\n";
  std::size_t i = 0;
  while (i < steps.size()) {
    while (i < steps.size() && steps[i].edit == Edit::Keep) ++i;
    if (i == steps.size()) break;
    // A hunk: from `context` kept lines before the change to `context` after
    // the last change that lies within 2 * context kept lines of the next.
    const std::size_t start = i >= context ? i - context : 0;
    std::size_t end = i;
    while (end < steps.size()) {
      if (steps[end].edit != Edit::Keep) {
        ++end;
        continue;
      }
      std::size_t kept = end;
      while (kept < steps.size() && steps[kept].edit == Edit::Keep) ++kept;
      // Six kept lines between two changes join them into one hunk. Seven split them: three close
      // this hunk, three open the next and one is left out, so hunks never overlap.
      if (kept == steps.size() || kept - end > 2 * context) {
        end = std::min(kept, end + context);
        break;
      }
      end = kept;
    }
    std::size_t left_first = 0;
    std::size_t right_first = 0;
    std::size_t left_count = 0;
    std::size_t right_count = 0;
    bool left_found = false;
    bool right_found = false;
    // A kept line counts on both sides, a removed one only on the left and an added one only on
    // the right.
    for (std::size_t s = start; s < end; ++s) {
      if (steps[s].edit != Edit::Add) {
        if (!left_found) left_first = steps[s].left;
        left_found = true;
        ++left_count;
      }
      if (steps[s].edit != Edit::Remove) {
        if (!right_found) right_first = steps[s].right;
        right_found = true;
        ++right_count;
      }
    }
    // An empty side stands after the lines of its side that come before.
    if (!left_found) {
      // A side stays unfound only if the hunk has no kept line, as with empty text against one
      // line, which gives "@@ -0,0 +1 @@".
      left_first = 0;
      for (std::size_t s = 0; s < start; ++s) {
        if (steps[s].edit != Edit::Add) left_first = steps[s].left + 1;
      }
    }
    if (!right_found) {
      right_first = 0;
      for (std::size_t s = 0; s < start; ++s) {
        if (steps[s].edit != Edit::Remove) right_first = steps[s].right + 1;
      }
    }
    diff +=
        "@@ -" + range_text(left_first, left_count) + " +" + range_text(right_first, right_count) + " @@\n";
    for (std::size_t s = start; s < end; ++s) {
      const Step& step = steps[s];
      const bool from_left = step.edit != Edit::Add;
      // Taken from the original lines, not the compared ones, whose added line feed would show up
      // as an escape.
      const std::string_view line = from_left ? left_lines[step.left] : right_lines[step.right];
      diff += step.edit == Edit::Keep ? ' ' : step.edit == Edit::Remove ? '-' : '+';
      diff += shown(line);
      diff += '\n';
      const bool marked = from_left ? left_marked[step.left] : right_marked[step.right];
      if (marked && step.edit != Edit::Keep) diff += "\\ No newline at end of text\n";
    }
    i = end;
  }
  return diff;
}

}  // namespace gild::detail
