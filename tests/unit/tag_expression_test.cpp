// GILD_TAGS's expressions: what parses, and which tag lists each selects.
#include "options/tag_expression.hpp"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace {

using gild::TagExpression;

// A failed parse is recorded as a test failure and then counts as not selected, so the empty
// optional is never dereferenced.
bool selects(std::string_view expression, std::vector<std::string_view> tags) {
  const std::optional<TagExpression> parsed = TagExpression::parse(expression);
  EXPECT_TRUE(parsed) << expression;
  return parsed && parsed->matches(tags);
}

TEST(TagExpression, BadExpressionsAreRefused) {
  // Covers missing or nested brackets, empty names, stray text, empty alternatives around commas,
  // and a negation with no tag or doubled.
  for (std::string_view bad :
       {"", " ", "a", "[a", "[]", "[a]b", "[a],", ",[a]", "[a],,[b]", "~", "~~[a]", "[a[b]]", "]", "[a] x"}) {
    EXPECT_EQ(TagExpression::parse(bad), std::nullopt) << bad;
  }
}

// Adjacent tags must all hold, a comma starts an alternative, and letter case is ignored. The
// comma binds loosest: for "[a]~[b],[c]" with tags a, b and c, the first alternative fails on b,
// yet c selects the list.
TEST(TagExpression, AndOrAndNot) {
  const struct {
    std::string_view expression;
    std::vector<std::string_view> tags;
    bool selected;
  } rows[] = {
      {"[a]", {"a"}, true},
      {"[a]", {"b"}, false},
      {"[a]", {}, false},
      {"[A]", {"a"}, true},
      {"[a]", {"A"}, true},
      {"[a][b]", {"a", "b"}, true},
      {"[a][b]", {"b"}, false},
      {"[a] [b]", {"b", "a"}, true},
      {"[a],[b]", {"b"}, true},
      {"[a] , [b]", {"c"}, false},
      {"~[a]", {}, true},
      {"~[a]", {"a"}, false},
      {"[a]~[b]", {"a"}, true},
      {"[a]~[b]", {"a", "b"}, false},
      {"[a]~[b],[c]", {"a", "b", "c"}, true},
      {"[slow test]", {"slow test"}, true},
      {"[#db]", {"#db"}, true},
      {"[.]", {"."}, true},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(selects(row.expression, row.tags), row.selected) << row.expression;
  }
}

TEST(TagExpression, AlternativesHoldTheirTermsInOrder) {
  const std::optional<TagExpression> parsed = TagExpression::parse("[a]~[b],[c]");
  ASSERT_TRUE(parsed);
  ASSERT_EQ(parsed->alternatives().size(), 2u);
  // Terms keep the name without brackets, and the flag is true for a negated one.
  EXPECT_EQ(parsed->alternatives()[0], (std::vector<TagExpression::Term>{{"a", false}, {"b", true}}));
  EXPECT_EQ(parsed->alternatives()[1], (std::vector<TagExpression::Term>{{"c", false}}));
}

}  // namespace
