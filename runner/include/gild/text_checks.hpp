#pragma once
// Checks of texts. Each throws gild::Failure at its caller's position when it
// does not hold, with the texts in quoted form:
//
//   check_contains(text, part)       "assertion `text contains part` failed"
//   check_starts_with(text, prefix)  "assertion `text starts with prefix` failed"
//   check_ends_with(text, suffix)    "assertion `text ends with suffix` failed"
//   check_matches(text, pattern)     "assertion `text matches pattern` failed":
//                                    the whole text must match the regular
//                                    expression (std::regex, ECMAScript)
//   check_lines_eq(left, right)      left == right, shown as the first
//                                    differing line and column and a diff of
//                                    the lines in unified form
//
// Each takes an optional context text after its values, shown after the
// assertion as in the comparisons.

#include <string_view>

#include "gild/source_location.hpp"

namespace gild {

void check_contains(std::string_view text, std::string_view part, std::string_view context = {},
                    SourceLocation where = SourceLocation::current());
void check_starts_with(std::string_view text, std::string_view prefix, std::string_view context = {},
                       SourceLocation where = SourceLocation::current());
void check_ends_with(std::string_view text, std::string_view suffix, std::string_view context = {},
                     SourceLocation where = SourceLocation::current());
void check_matches(std::string_view text, std::string_view pattern, std::string_view context = {},
                   SourceLocation where = SourceLocation::current());
// Left is what was seen, right what was expected.
void check_lines_eq(std::string_view left, std::string_view right, std::string_view context = {},
                    SourceLocation where = SourceLocation::current());

}  // namespace gild
