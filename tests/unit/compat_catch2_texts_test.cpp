// The texts of gild/compat/catch2.hpp: each matcher's description and what it
// matches, the failure texts of the matcher, throw and explicit checks as the
// fatal macros raise them, Approx's comparisons and text, and the tags of a
// TEST_CASE as they become a case's marks.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

// GoogleTest's FAIL and SUCCEED give way to Catch2's.
#undef FAIL
#undef SUCCEED
#include "gild/compat/catch2.hpp"

namespace {

using Catch::Matchers::Contains;
using Catch::Matchers::ContainsSubstring;
using Catch::Matchers::EndsWith;
using Catch::Matchers::Equals;
using Catch::Matchers::Matches;
using Catch::Matchers::StartsWith;
using Catch::Matchers::WithinAbs;
using Catch::Matchers::WithinRel;
using Catch::Matchers::WithinULP;

// Holds the description already rendered as text, so that matchers of unrelated types, and their
// combinations, can share one table.
struct Described {
  std::string description;
  std::string wanted;
};

// Each matcher is built and described while the table is initialized. The combined rows fix how
// texts nest: `&&` and `||` put one pair of parentheses around their parts, and a chain of three
// `||` operands stays flat in that one pair instead of nesting a second. WithinRel turns its
// fraction into a percentage, so 0.01 reads as 1%, and a float target keeps an `f` suffix that a
// double does not get.
TEST(Catch2Matchers, DescribeThemselvesAsCatch2Does) {
  const std::vector<Described> table = {
      {Contains("fig").describe(), R"(contains: "fig")"},
      {ContainsSubstring("Fig", Catch::CaseSensitive::No).describe(),
       R"(contains: "Fig" (case insensitive))"},
      {StartsWith("apple").describe(), R"(starts with: "apple")"},
      {EndsWith("=1").describe(), R"(ends with: "=1")"},
      {Equals("a\"b").describe(), R"(equals: "a\"b")"},
      {Matches("[a-z]+").describe(), R"(matches "[a-z]+" case sensitively)"},
      {Matches("x", Catch::CaseSensitive::No).describe(), R"(matches "x" case insensitively)"},
      {(StartsWith("a") && EndsWith("b")).describe(), R"(( starts with: "a" and ends with: "b" ))"},
      {(StartsWith("a") || EndsWith("b") || Contains("c")).describe(),
       R"(( starts with: "a" or ends with: "b" or contains: "c" ))"},
      {(!Contains("plum")).describe(), R"(not contains: "plum")"},
      {WithinAbs(1.5, 0.01).describe(), "is within 0.01 of 1.5"},
      {WithinRel(0.2, 0.01).describe(), "and 0.2 are within 1% of each other"},
      {WithinULP(0.3, 2).describe(), "is within 2 ULPs of 0.3"},
      {WithinULP(1.0f, 0).describe(), "is within 0 ULPs of 1f"},
  };
  // EXPECT_EQ lets the loop go on after a mismatch, so one run shows every row that differs.
  for (const Described& row : table) EXPECT_EQ(row.description, row.wanted);
}

// Calls match() directly, without a macro, so a wrong answer here points at the matcher and not at
// the way a check reports it. Most matchers are tried on both sides of their limit.
TEST(Catch2Matchers, MatchWhatCatch2Matches) {
  const std::string line = "apple,3";
  EXPECT_TRUE(Contains(",3").match(line));
  EXPECT_FALSE(Contains("APPLE").match(line));
  EXPECT_TRUE(Contains("APPLE", Catch::CaseSensitive::No).match(line));
  EXPECT_TRUE(StartsWith("apple").match(line));
  EXPECT_FALSE(StartsWith("pear").match(line));
  EXPECT_TRUE(EndsWith("3").match(line));
  EXPECT_TRUE(Equals("APPLE,3", Catch::CaseSensitive::No).match(line));
  // Equals wants the whole text: "apple" is only the start of "apple,3", which StartsWith accepts
  // and Equals does not.
  EXPECT_FALSE(Equals("apple").match(line));
  EXPECT_TRUE(Matches("[a-z]+,[0-9]").match(line));
  // The pattern has to cover the whole text. It could match "apple" inside the line, but ",3"
  // would be left over, so a search for a partial match would wrongly give true here.
  EXPECT_FALSE(Matches("[a-z]+").match(line));
  EXPECT_TRUE((StartsWith("a") && !EndsWith("4")).match(line));
  EXPECT_FALSE((StartsWith("b") || EndsWith("4")).match(line));
  // The margin is absolute: 1.505 is 0.005 away from 1.5 and inside 0.01, while 1.52 in the next
  // line is 0.02 away.
  EXPECT_TRUE(WithinAbs(1.5, 0.01).match(1.505));
  EXPECT_FALSE(WithinAbs(1.5, 0.01).match(1.52));
  // The tolerance grows with the values compared: 1% of about 100 is about 1, so a difference of
  // 0.9 passes and the difference of 2 in the next line does not.
  EXPECT_TRUE(WithinRel(100.0, 0.01).match(100.9));
  EXPECT_FALSE(WithinRel(100.0, 0.01).match(102.0));
  // In double arithmetic 0.1 + 0.2 gives the representable value right after 0.3, which is one ULP
  // away. A limit of 1 therefore accepts it and a limit of 0 rejects it.
  EXPECT_TRUE(WithinULP(0.3, 1).match(0.1 + 0.2));
  EXPECT_FALSE(WithinULP(0.3, 0).match(0.1 + 0.2));
  // Nearness is counted in representable values, not in size. -1e-300 is tiny, yet a huge number
  // of doubles lie between it and zero, far more than 4.
  EXPECT_FALSE(WithinULP(0.0, 4).match(-1e-300));
}

// The text of the gild::Failure that a fatal macro raises.
template <class Check>
std::string raised(Check&& check) {
  // Only gild::Failure is turned into text. An exception of another type leaves this function and
  // fails the calling test, so a macro that lets the tested expression's own exception through is
  // noticed.
  try {
    check();
  } catch (const gild::Failure& failure) {
    return failure.message();
  }
  // Stands for a check that passed. The tests of passing checks compare with this exact text, and
  // in a table of failures it shows up as a mismatch.
  return "(nothing raised)";
}

// Pairs the text a check raised with the full text wanted, line breaks and label alignment
// included.
struct Raised {
  std::string text;
  std::string wanted;
};

// The macros run while the table is built, and the comparisons follow. Operands are shown by
// value, so `1 + 1 == 3` reports left 2 and right 3. REQUIRE_THROWS_WITH takes plain text or a
// matcher, and the last label changes with it from `wanted` to `matcher`. WithinRel's description
// starts with "and", which is why the joined matcher text reads "or and 3 are within 10%".
TEST(Catch2Checks, FailureTextsNameTheMacroAsWritten) {
  const std::string line = "apple,3";
  const std::vector<Raised> table = {
      {raised([&] { REQUIRE_THAT(line, StartsWith("pear")); }),
       "assertion `REQUIRE_THAT(line, StartsWith(\"pear\"))` failed\n"
       "   value: \"apple,3\"\n"
       " matcher: starts with: \"pear\""},
      {raised([&] { REQUIRE_THAT(2.5, WithinAbs(1.5, 0.5) || WithinRel(3.0, 0.1)); }),
       "assertion `REQUIRE_THAT(2.5, WithinAbs(1.5, 0.5) || WithinRel(3.0, 0.1))` failed\n"
       "   value: 2.5\n"
       " matcher: ( is within 0.5 of 1.5 or and 3 are within 10% of each other )"},
      {raised([] { REQUIRE_THROWS(static_cast<void>(0)); }),
       "assertion `REQUIRE_THROWS(static_cast<void>(0))` failed: nothing was thrown"},
      {raised([] { REQUIRE_THROWS_AS(throw std::runtime_error("late"), std::out_of_range); }),
       "assertion `REQUIRE_THROWS_AS(throw std::runtime_error(\"late\"), std::out_of_range)` failed: an "
       "exception "
       "of another type was thrown\n"
       " wanted: std::out_of_range\n"
       " thrown: std::runtime_error: \"late\""},
      {raised([] { REQUIRE_THROWS_WITH(throw std::runtime_error("late"), "early"); }),
       "assertion `REQUIRE_THROWS_WITH(throw std::runtime_error(\"late\"), \"early\")` failed: the "
       "exception's "
       "message differs\n"
       " message: \"late\"\n"
       "  wanted: \"early\""},
      {raised([] { REQUIRE_THROWS_WITH(throw std::runtime_error("late"), Contains("ear")); }),
       "assertion `REQUIRE_THROWS_WITH(throw std::runtime_error(\"late\"), Contains(\"ear\"))` failed: the "
       "exception's message does not match\n"
       " message: \"late\"\n"
       " matcher: contains: \"ear\""},
      {raised([] { REQUIRE_NOTHROW(throw 7); }),
       "assertion `REQUIRE_NOTHROW(throw 7)` failed: an exception was thrown\n"
       " thrown: an exception that is not a std::exception"},
      {raised([] { REQUIRE(1 + 1 == 3); }), "assertion `REQUIRE(1 + 1 == 3)` failed\n  left: 2\n right: 3"},
      {raised([] { REQUIRE_FALSE(2 > 1); }), "assertion `REQUIRE_FALSE(2 > 1)` failed\n  left: 2\n right: 1"},
      {raised([] { REQUIRE(0.5 == Approx(0.6)); }),
       "assertion `REQUIRE(0.5 == Approx(0.6))` failed\n  left: 0.5\n right: Approx( 0.6 )"},
      {raised([] { FAIL("count " << 3 << " is wrong"); }), "failed explicitly: count 3 is wrong"},
  };
  for (const Raised& row : table) EXPECT_EQ(row.text, row.wanted);
}

TEST(Catch2Checks, PassingChecksRaiseNothing) {
  const std::string line = "apple,3";
  EXPECT_EQ(raised([&] { REQUIRE_THAT(line, StartsWith("apple") && !Contains(";")); }), "(nothing raised)");
  // std::out_of_range derives from std::logic_error, so asking for the base class accepts the
  // derived exception.
  EXPECT_EQ(raised([] { REQUIRE_THROWS_AS(throw std::out_of_range("x"), std::logic_error); }),
            "(nothing raised)");
  EXPECT_EQ(raised([] { REQUIRE_THROWS_WITH(throw std::runtime_error("late"), "late"); }),
            "(nothing raised)");
  EXPECT_EQ(raised([] { REQUIRE_NOTHROW(static_cast<void>(1)); }), "(nothing raised)");
}

// Covers the default tolerance, then each setting that widens it, then the ordering operators. By
// default 1.0 and 1.001 differ, while 1.0 and 1.0000001 count as equal.
TEST(Catch2Approx, ComparesAsCatch2Does) {
  EXPECT_TRUE(0.1 + 0.2 == Approx(0.3));
  EXPECT_TRUE(Approx(0.3) == 0.1 + 0.2);
  EXPECT_FALSE(1.0 == Approx(1.001));
  // The epsilon is relative: 0.01 of 1.001 allows about 0.01, and the values are 0.001 apart.
  EXPECT_TRUE(1.0 == Approx(1.001).epsilon(0.01));
  // This sits exactly on the limit. In doubles 1.1 - 1.0 comes out slightly above 0.1, while 1.0 +
  // 0.1 equals 1.1, so the result depends on adding the margin to a side instead of subtracting
  // the values.
  EXPECT_TRUE(1.0 == Approx(1.1).margin(0.1));
  EXPECT_TRUE(0.0 != Approx(1e-3));
  EXPECT_TRUE(1.0 == Approx(1.000001).scale(1.0));
  EXPECT_TRUE(0.9 <= Approx(1.0));
  // `<=` holds for a smaller or an approximately equal value: 1.0000001 is larger than 1.0 but
  // within the default tolerance, while 1.1 is neither.
  EXPECT_TRUE(1.0000001 <= Approx(1.0));
  EXPECT_FALSE(1.1 <= Approx(1.0));
  EXPECT_EQ(Approx(1.5).text(), "Approx( 1.5 )");
  EXPECT_EQ(Catch::Detail::stringify(Approx(-2.0)), "Approx( -2 )");
}

// One tag string feeds several fields. Each bracketed part stays in `tags` as written without its
// brackets, and some also set a mark: `#stock_file` keeps its `#` among the tags but names the
// resource without it.
TEST(Catch2Tags, BecomeTheCasesMarks) {
  const gild::detail::compat::CaseDescription described =
      gild::detail::compat::catch2_case("stock", "[file][serial][#stock_file][!shouldfail]");
  EXPECT_EQ(described.name, "stock");
  EXPECT_EQ(described.tags, (std::vector<std::string>{"file", "serial", "#stock_file", "!shouldfail"}));
  EXPECT_TRUE(described.serial);
  EXPECT_EQ(described.resources, std::vector<std::string>{"stock_file"});
  EXPECT_EQ(described.should_fail, gild::ShouldFail::Mode::Yes);
  EXPECT_FALSE(described.ignore);
  for (const char* hidden : {"[.]", "[.slow]", "[!hide]"}) {
    const gild::detail::compat::CaseDescription hidden_spec =
        gild::detail::compat::catch2_case("slow", hidden);
    EXPECT_TRUE(hidden_spec.ignore) << hidden;
    // The reason quotes the tag with its brackets, which is why the loop's strings can serve both
    // as input and as part of the wanted text.
    EXPECT_EQ(hidden_spec.ignore_reason, "hidden by its tag " + std::string(hidden)) << hidden;
  }
  EXPECT_TRUE(gild::detail::compat::catch2_case("plain").tags.empty());
  // A `#` with no name after it adds no resource, not one with an empty name.
  EXPECT_TRUE(gild::detail::compat::catch2_case("plain", "[#]").resources.empty());
}

}  // namespace
