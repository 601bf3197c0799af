/*
 * EXPECT_THAT and ASSERT_THAT pass their value to that(), which turns the second argument into a
 * matcher, asks its matches() and, on a mismatch only, builds the failure text from describe() and
 * the shown value. A matcher is a plain aggregate that owns what it compares with. Those that
 * combine others hold them by value and call the same three methods on them, so nesting works to
 * any depth. Plain values enter through as_matcher, both at the top level and inside Not and the
 * element matchers.
 */
#pragma once
// EXPECT_THAT and ASSERT_THAT with the few matchers gild's GoogleTest layer
// has (gild/compat/gtest.hpp tells the whole mapping): Eq, HasSubstr,
// StartsWith, EndsWith, ElementsAre, UnorderedElementsAre, IsEmpty and Not.
// A failure shows what the matcher wants and the value:
//
//   assertion `EXPECT_THAT(name, HasSubstr("lo"))` failed
//   expected: has substring "lo"
//     actual: "abc"
//
// A plain value where a matcher stands (in ElementsAre, say) is Eq(value).

#include <cstddef>
#include <iterator>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "gild/compare.hpp"
#include "gild/compat/gtest_assertions.hpp"
#include "gild/debug_text.hpp"
#include "gild/expression.hpp"

namespace gild::compat::detail {

// An empty tag: deriving from it is what makes a type a matcher for as_matcher. As an aggregate's
// base it takes the first initialiser, hence the leading {} wherever a matcher is built.
struct MatcherBase {};

template <class T>
concept gtest_matcher = std::is_base_of_v<MatcherBase, T>;

template <class Expected>
struct EqMatcher : MatcherBase {
  Expected expected;

  template <class T>
  bool matches(const T& value) const {
    return ::gild::detail::holds<::gild::detail::Relation::equal>(value, expected);
  }
  std::string describe() const { return "is equal to " + ::gild::debug_text(expected); }
  std::string describe_negation() const { return "isn't equal to " + ::gild::debug_text(expected); }
};

// A C string where a matcher stands is a text to compare with, as
// GoogleTest takes it.
template <class T>
auto as_matcher(const T& value) {
  // The order of the branches matters: a matcher must pass through unchanged before anything is
  // wrapped in Eq. A literal such as "abc" deduces T as char[4], which EqMatcher<T> could not copy
  // into its member, so the C string branch stores a std::string instead. A char pointer given
  // here must not be null.
  if constexpr (gtest_matcher<T>) {
    return value;
  } else if constexpr (std::is_convertible_v<const T&, const char*>) {
    return EqMatcher<std::string>{{}, std::string(value)};
  } else {
    return EqMatcher<T>{{}, value};
  }
}

enum class TextRelation { contains, starts_with, ends_with };

struct TextMatcher : MatcherBase {
  TextRelation relation;
  std::string part;

  bool matches(std::string_view text) const;
  std::string describe() const;
  std::string describe_negation() const;
};

struct IsEmptyMatcher : MatcherBase {
  template <class T>
  bool matches(const T& value) const {
    return std::empty(value);
  }
  std::string describe() const { return "is empty"; }
  std::string describe_negation() const { return "isn't empty"; }
};

template <class Inner>
struct NotMatcher : MatcherBase {
  Inner inner;

  template <class T>
  bool matches(const T& value) const {
    return !inner.matches(value);
  }
  // The two descriptions swap along with the result, so Not(Not(m)) describes itself as m does.
  std::string describe() const { return inner.describe_negation(); }
  std::string describe_negation() const { return inner.describe(); }
};

std::string elements_text(std::string_view heading, const std::vector<std::string>& descriptions);
// Whether each element can be given a matcher of its own, by augmenting
// paths: `fits[e * count + m]` says element e satisfies matcher m.
bool perfect_matching(const std::vector<bool>& fits, std::size_t count);

// One matcher for each expected element; their types may differ, hence the tuple.
template <class... Inner>
struct ElementsMatcher : MatcherBase {
  std::tuple<Inner...> inner;
  bool ordered;

  template <class Range>
  bool matches(const Range& range) const {
    constexpr std::size_t count = sizeof...(Inner);
    // Pointers spare copying the elements and give access by index even to a range that can only
    // be walked, such as a std::list.
    std::vector<const std::remove_cvref_t<decltype(*std::begin(range))>*> elements;
    elements.reserve(count);
    for (const auto& element : range) elements.push_back(&element);
    // Must come before both paths below, which index elements up to count - 1. With no matchers,
    // only an empty range gets past it.
    if (elements.size() != count) return false;
    if (ordered) return matches_in_order(elements, std::index_sequence_for<Inner...>());
    // Elements 1, 2 against Not(Eq(5)), Eq(1) give the rows {true, true} and {true, false}.
    // Pairing first come, first served would spend Not(Eq(5)) on 1 and leave 2 without a matcher;
    // a full matching gives it to 2 and Eq(1) to 1.
    std::vector<bool> fits(count * count);
    for (std::size_t e = 0; e < count; ++e)
      fill_fits(fits, e, *elements[e], std::index_sequence_for<Inner...>());
    return perfect_matching(fits, count);
  }
  std::string describe() const {
    return elements_text(
        ordered ? "has elements that are, in order:" : "has elements that are, in any order:",
        descriptions(std::index_sequence_for<Inner...>()));
  }
  std::string describe_negation() const { return "not (" + describe() + ")"; }

 private:
  template <class Elements, std::size_t... Index>
  bool matches_in_order(const Elements& elements, std::index_sequence<Index...>) const {
    // The fold stops at the first element that doesn't match.
    return (std::get<Index>(inner).matches(*elements[Index]) && ...);
  }
  // Fills row e of the table, trying every matcher: with three matchers, element 1 sets slots 3 to
  // 5.
  template <class Element, std::size_t... Index>
  void fill_fits(std::vector<bool>& fits, std::size_t e, const Element& element,
                 std::index_sequence<Index...>) const {
    ((fits[e * sizeof...(Inner) + Index] = std::get<Index>(inner).matches(element)), ...);
  }
  template <std::size_t... Index>
  std::vector<std::string> descriptions(std::index_sequence<Index...>) const {
    return {std::get<Index>(inner).describe()...};
  }
};

template <class Matcher>
std::string matcher_failure_text(std::string_view expression, const Matcher& matcher,
                                 std::string_view actual) {
  std::string text = "assertion `";
  text += expression;
  text += "` failed\nexpected: ";
  text += matcher.describe();
  // The two extra spaces line the colon up with the one after "expected".
  text += "\n  actual: ";
  text += actual;
  return text;
}

template <class T, class Matcher>
Verdict that(std::string_view expression, const T& value, const Matcher& given) {
  // Lets a plain value stand as the whole matcher: EXPECT_THAT(n, 3) compares with Eq(3).
  const auto matcher = as_matcher(given);
  if (matcher.matches(value)) return std::nullopt;
  return matcher_failure_text(expression, matcher, ::gild::detail::shown_text(value));
}

}  // namespace gild::compat::detail

namespace testing {
// GoogleTest's own names.
// NOLINTBEGIN(readability-identifier-naming)

template <class T>
::gild::compat::detail::EqMatcher<T> Eq(T expected) {
  return {{}, std::move(expected)};
}

inline ::gild::compat::detail::TextMatcher HasSubstr(std::string_view part) {
  return {{}, ::gild::compat::detail::TextRelation::contains, std::string(part)};
}
inline ::gild::compat::detail::TextMatcher StartsWith(std::string_view prefix) {
  return {{}, ::gild::compat::detail::TextRelation::starts_with, std::string(prefix)};
}
inline ::gild::compat::detail::TextMatcher EndsWith(std::string_view suffix) {
  return {{}, ::gild::compat::detail::TextRelation::ends_with, std::string(suffix)};
}

inline ::gild::compat::detail::IsEmptyMatcher IsEmpty() { return {}; }

template <class Inner>
auto Not(const Inner& inner) {
  using Matcher = decltype(::gild::compat::detail::as_matcher(inner));
  // Converting here too lets Not("abc") take a bare value.
  return ::gild::compat::detail::NotMatcher<Matcher>{{}, ::gild::compat::detail::as_matcher(inner)};
}

template <class... Inner>
auto ElementsAre(const Inner&... inner) {
  // ElementsAre(1, "a") thus holds an EqMatcher<int> and an EqMatcher<std::string>; the last
  // initialiser sets ordered.
  return ::gild::compat::detail::ElementsMatcher<decltype(::gild::compat::detail::as_matcher(inner))...>{
      {}, {::gild::compat::detail::as_matcher(inner)...}, true};
}

template <class... Inner>
auto UnorderedElementsAre(const Inner&... inner) {
  return ::gild::compat::detail::ElementsMatcher<decltype(::gild::compat::detail::as_matcher(inner))...>{
      {}, {::gild::compat::detail::as_matcher(inner)...}, false};
}

// NOLINTEND(readability-identifier-naming)
}  // namespace testing

// Both arguments are also spelled into the failure text as written. A comma outside parentheses,
// as in a braced list, would split an argument, so such a value needs parentheses around it.
#define EXPECT_THAT(value, matcher) \
  GILD_DETAIL_GTEST_EXPECT(         \
      ::gild::compat::detail::that("EXPECT_THAT(" #value ", " #matcher ")", value, matcher))
#define ASSERT_THAT(value, matcher) \
  GILD_DETAIL_GTEST_ASSERT(         \
      ::gild::compat::detail::that("ASSERT_THAT(" #value ", " #matcher ")", value, matcher))
