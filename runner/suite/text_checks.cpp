// The checks of texts in text_checks.hpp and the failure text of
// check_range_eq (range_checks.hpp).

#include "gild/text_checks.hpp"

#include <algorithm>
#include <initializer_list>
#include <regex>
#include <string>
#include <utility>

#include "base/line_diff.hpp"
#include "gild/debug_text.hpp"
#include "gild/fail.hpp"
#include "gild/range_checks.hpp"

namespace gild {
namespace {

using Line = std::pair<std::string_view, std::string>;

std::string head(std::string_view assertion, std::string_view context) {
  std::string text = "assertion `";
  text += assertion;
  text += "` failed";
  if (!context.empty()) {
    text += ": ";
    text += context;
  }
  return text;
}

// Label lines right-aligned one column past the longest label.
std::string labelled_lines(std::initializer_list<Line> lines) {
  std::size_t width = 0;
  for (const Line& line : lines) width = std::max(width, line.first.size());
  std::string text;
  for (const Line& line : lines) {
    text += '\n';
    text.append(width + 1 - line.first.size(), ' ');
    text += line.first;
    text += ": ";
    text += line.second;
  }
  return text;
}

[[noreturn]] void fail_text_check(std::string_view assertion, std::string_view context, std::string_view text,
                                  std::string_view label, std::string_view other, SourceLocation where) {
  fail(head(assertion, context) + labelled_lines({{"text", quoted_text(text)}, {label, quoted_text(other)}}),
       where);
}

std::size_t count_lines(std::string_view text) {
  if (text.empty()) return 0;
  const auto feeds = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
  return text.back() == '\n' ? feeds : feeds + 1;
}

std::string lines_word(std::size_t count) { return count == 1 ? "1 line" : std::to_string(count) + " lines"; }

}  // namespace

void check_contains(std::string_view text, std::string_view part, std::string_view context,
                    SourceLocation where) {
  if (text.find(part) == std::string_view::npos) {
    fail_text_check("text contains part", context, text, "part", part, where);
  }
}

void check_starts_with(std::string_view text, std::string_view prefix, std::string_view context,
                       SourceLocation where) {
  if (!text.starts_with(prefix))
    fail_text_check("text starts with prefix", context, text, "prefix", prefix, where);
}

void check_ends_with(std::string_view text, std::string_view suffix, std::string_view context,
                     SourceLocation where) {
  if (!text.ends_with(suffix))
    fail_text_check("text ends with suffix", context, text, "suffix", suffix, where);
}

void check_matches(std::string_view text, std::string_view pattern, std::string_view context,
                   SourceLocation where) {
  std::regex expression;
  try {
    expression = std::regex(pattern.begin(), pattern.end(), std::regex::ECMAScript);
  } catch (const std::regex_error& error) {
    fail("check_matches: the pattern " + quoted_text(pattern) +
             " is not a regular expression: " + error.what(),
         where);
  }
  if (!std::regex_match(text.begin(), text.end(), expression)) {
    fail_text_check("text matches pattern", context, text, "pattern", pattern, where);
  }
}

void check_lines_eq(std::string_view left, std::string_view right, std::string_view context,
                    SourceLocation where) {
  if (left == right) return;
  const detail::FirstDifference first = detail::first_difference(left, right);
  fail(head("left == right", context) + "\nthe texts differ at line " + std::to_string(first.line) +
           ", column " + std::to_string(first.column) + " (left has " + lines_word(count_lines(left)) +
           ", right " + lines_word(count_lines(right)) + ")\n" + detail::unified_line_diff(left, right),
       where);
}

namespace detail {

std::string range_difference_text(std::string_view context, std::size_t index, std::size_t left_size,
                                  std::size_t right_size, const std::optional<std::string>& left_element,
                                  const std::optional<std::string>& right_element) {
  // Appended: g++ 12 -O3 warns of a false overlap for `"[" + std::to_string(...)`.
  std::string at = "[";
  at += std::to_string(index);
  at += ']';
  const auto element = [](const std::optional<std::string>& text) {
    return text ? *text : std::string("(past the end)");
  };
  return head("left == right", context) + "\nfirst difference at index " + std::to_string(index) +
         " (left has " + std::to_string(left_size) + (left_size == 1 ? " element" : " elements") +
         ", right " + std::to_string(right_size) + ")" +
         labelled_lines({{"left" + at, element(left_element)}, {"right" + at, element(right_element)}});
}

}  // namespace detail
}  // namespace gild
