// The failure texts of the checks of texts and of check_range_eq
// (checks.hpp).

#include <algorithm>
#include <regex>
#include <string>

#include "base/line_diff.hpp"
#include "gild/checks.hpp"
#include "suite/failure_text.hpp"

namespace gild::detail {
namespace {

// Shared by the checks of one text against another; `label` names the second value, and both are
// quoted.
std::string text_failure(std::string_view assertion, std::string_view context, std::string_view text,
                         std::string_view label, std::string_view other) {
  return failure_text(assertion, context, {{"text", quoted_text(text)}, {label, quoted_text(other)}});
}

// A last line counts with or without its line feed: "a\nb" and "a\nb\n" both have 2 lines, "\n"
// has 1. The empty text is answered first because back() needs a character.
std::size_t count_lines(std::string_view text) {
  if (text.empty()) return 0;
  const auto feeds = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
  return text.back() == '\n' ? feeds : feeds + 1;
}

std::string lines_word(std::size_t count) { return count == 1 ? "1 line" : std::to_string(count) + " lines"; }

}  // namespace

// As in the other checks here, std::nullopt means the check passed. An empty part is found in
// every text.
Verdict contains_failure(std::string_view text, std::string_view part, std::string_view context) {
  if (text.find(part) != std::string_view::npos) return std::nullopt;
  return text_failure("text contains part", context, text, "part", part);
}

Verdict starts_with_failure(std::string_view text, std::string_view prefix, std::string_view context) {
  if (text.starts_with(prefix)) return std::nullopt;
  return text_failure("text starts with prefix", context, text, "prefix", prefix);
}

Verdict ends_with_failure(std::string_view text, std::string_view suffix, std::string_view context) {
  if (text.ends_with(suffix)) return std::nullopt;
  return text_failure("text ends with suffix", context, text, "suffix", suffix);
}

// The expression is declared outside the try so that it outlives it. A pattern that does not
// compile becomes the failure's text rather than an exception.
Verdict matches_failure(std::string_view text, std::string_view pattern, std::string_view context) {
  std::regex expression;
  try {
    expression = std::regex(pattern.begin(), pattern.end(), std::regex::ECMAScript);
  } catch (const std::regex_error& error) {
    return "check_matches: the pattern " + quoted_text(pattern) +
           " is not a regular expression: " + error.what();
  }
  // The whole text must match, not a part of it: "b" fails on "abc", while ".*b.*" passes.
  if (std::regex_match(text.begin(), text.end(), expression)) return std::nullopt;
  return text_failure("text matches pattern", context, text, "pattern", pattern);
}

// The line counts alone may agree though the texts differ, as for "a" and "a\n", so the position
// and the diff go with them.
std::string lines_difference_text(std::string_view left, std::string_view right) {
  const FirstDifference first = first_difference(left, right);
  return "\nthe texts differ at line " + std::to_string(first.line) + ", column " +
         std::to_string(first.column) + " (left has " + lines_word(count_lines(left)) + ", right " +
         lines_word(count_lines(right)) + ")\n" + unified_line_diff(left, right);
}

Verdict lines_eq_failure(std::string_view left, std::string_view right, std::string_view context) {
  if (left == right) return std::nullopt;
  // No values are listed, since the difference text already shows both sides.
  return failure_text("left == right", context, lines_difference_text(left, right), {});
}

std::string range_difference_text(std::string_view context, std::size_t index, std::size_t left_size,
                                  std::size_t right_size, const std::optional<std::string>& left_element,
                                  const std::optional<std::string>& right_element) {
  // Appended: g++ 12 -O3 warns of a false overlap for `"[" + std::to_string(...)`.
  std::string at = "[";
  at += std::to_string(index);
  at += ']';
  // The view points into the caller's optional or at a literal, so nothing is copied. For sizes 2
  // and 3 that first differ at index 2, left[2] reads "(past the end)" and right[2] shows its
  // element.
  const auto element = [](const std::optional<std::string>& text) -> std::string_view {
    return text ? std::string_view(*text) : std::string_view("(past the end)");
  };
  return failure_text("left == right", context,
                      "\nfirst difference at index " + std::to_string(index) + " (left has " +
                          std::to_string(left_size) + (left_size == 1 ? " element" : " elements") +
                          ", right " + std::to_string(right_size) + ")",
                      {{"left" + at, element(left_element)}, {"right" + at, element(right_element)}});
}

}  // namespace gild::detail
