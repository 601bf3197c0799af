#pragma once
// The tag expressions of GILD_TAGS: `[a][b]` selects the cases that carry
// both tags, `[a],[b]` those that carry either, `~[a]` those without it;
// `[a]~[b],[c]` reads as (a and not b) or c. Tags compare without regard to
// ASCII case. Blanks between terms are allowed and mean nothing.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace gild {

class TagExpression {
 public:
  struct Term {
    std::string tag;
    bool negated = false;
  };

  // None when `text` is not an expression (nothing in it, a tag without its
  // closing bracket, an empty tag, text outside brackets).
  static std::optional<TagExpression> parse(std::string_view text);

  bool matches(std::span<const std::string_view> tags) const;

  // Alternatives, each a list of terms that must all hold.
  const std::vector<std::vector<Term>>& alternatives() const { return alternatives_; }

  bool operator==(const TagExpression&) const = default;

 private:
  std::vector<std::vector<Term>> alternatives_;
};

inline bool operator==(const TagExpression::Term& a, const TagExpression::Term& b) {
  return a.tag == b.tag && a.negated == b.negated;
}

}  // namespace gild
