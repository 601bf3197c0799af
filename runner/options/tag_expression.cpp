/*
 * Parses a tag expression into alternatives of terms and tests a case's tags against them. One
 * alternative whose terms all hold is enough, so an expression without alternatives matches
 * nothing.
 */
#include "options/tag_expression.hpp"

#include <algorithm>

namespace gild {
namespace {

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool same_tag(std::string_view a, std::string_view b) {
  // Taking both ends makes tags of different lengths unequal.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](char x, char y) { return lower(x) == lower(y); });
}

bool is_blank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::optional<TagExpression> TagExpression::parse(std::string_view text) {
  TagExpression expression;
  std::vector<Term> terms;
  std::size_t at = 0;
  const auto skip_blanks = [&] {
    while (at < text.size() && is_blank(text[at])) ++at;
  };
  for (;;) {
    skip_blanks();
    // The end of the text closes an alternative just as a comma does, so `[a],` fails on its empty
    // last side.
    if (at == text.size() || text[at] == ',') {
      // An alternative needs a term: no empty side of a comma.
      if (terms.empty()) return std::nullopt;
      expression.alternatives_.push_back(std::move(terms));
      // A moved-from vector has no promised content, and the empty check above relies on it.
      terms.clear();
      if (at == text.size()) return expression;
      ++at;
      continue;
    }
    Term term;
    if (text[at] == '~') {
      term.negated = true;
      ++at;
    }
    if (at == text.size() || text[at] != '[') return std::nullopt;
    // Stopping at either bracket refuses `[a[b]` at the inner `[`.
    const std::size_t close = text.find_first_of("[]", at + 1);
    if (close == std::string_view::npos || text[close] != ']' || close == at + 1) return std::nullopt;
    term.tag = std::string(text.substr(at + 1, close - at - 1));
    terms.push_back(std::move(term));
    at = close + 1;
  }
}

bool TagExpression::matches(std::span<const std::string_view> tags) const {
  const auto carries = [&tags](const std::string& tag) {
    return std::any_of(tags.begin(), tags.end(),
                       [&tag](std::string_view held) { return same_tag(held, tag); });
  };
  return std::any_of(alternatives_.begin(), alternatives_.end(), [&](const std::vector<Term>& terms) {
    // For `~[a]` on a case without `a`, false != true holds.
    return std::all_of(terms.begin(), terms.end(),
                       [&](const Term& term) { return carries(term.tag) != term.negated; });
  });
}

}  // namespace gild
