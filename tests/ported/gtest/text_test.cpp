// Free-standing tests of the text helpers: TEST with plain assertions,
// << messages, matchers, exceptions and death tests.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "inventory.hpp"
#include "on_purpose.hpp"

using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
using ::testing::StartsWith;
using ::testing::UnorderedElementsAre;

namespace {

// Covers trim, split, to_upper, parse_count and average, and with them a spread of assertion
// styles: plain comparisons, matchers, exceptions, traces, skips and death tests. The cases share
// no fixture or state, so their order does not matter. Those of the OnPurpose suite choose their
// expectation by failures_on_purpose(), passing normally and failing when it is true. The
// RequireCount cases that end a process do so in a child, whose exit and standard error the parent
// then checks.
TEST(Trim, RemovesSpacesOnBothSides) {
  EXPECT_EQ(inventory::trim("  bolt  "), "bolt");
  EXPECT_EQ(inventory::trim("\tnut\n"), "nut");
}

TEST(Trim, KeepsInnerSpaces) { EXPECT_EQ(inventory::trim(" hex bolt "), "hex bolt") << "inner spaces stay"; }

TEST(Trim, EmptyStaysEmpty) {
  EXPECT_TRUE(inventory::trim("").empty() && inventory::trim(" ").empty());
  EXPECT_TRUE(inventory::trim("   ").empty()) << "only spaces";
}

TEST(Split, SplitsAtEachSeparator) {
  const std::vector<std::string> parts = inventory::split("a,b,,c", ',');
  // Fatal, because the indexing below would read past the end of a shorter vector.
  ASSERT_EQ(parts.size(), 4u);
  EXPECT_EQ(parts[0], "a");
  EXPECT_EQ(parts[2], "");
  EXPECT_THAT(parts, ElementsAre("a", "b", "", "c"));
}

TEST(Split, NoSeparatorGivesOnePart) {
  EXPECT_THAT(inventory::split("bolt", ','), ElementsAre("bolt"));
  // Empty text still gives one part, an empty one, as split adds a part before it looks for the
  // end.
  EXPECT_THAT(inventory::split("", ','), ElementsAre(""));
}

TEST(Upper, ChangesLettersOnly) {
  const std::string upper = inventory::to_upper("m8 bolt-2");
  EXPECT_STREQ(upper.c_str(), "M8 BOLT-2");
  EXPECT_STRCASEEQ(upper.c_str(), "m8 Bolt-2");
  EXPECT_STRNE(upper.c_str(), "m8 bolt-2");
  EXPECT_THAT(upper, StartsWith("M8"));
  EXPECT_THAT(upper, EndsWith("-2"));
  EXPECT_THAT(upper, HasSubstr("BOLT"));
  EXPECT_THAT(upper, Not(HasSubstr("bolt")));
}

TEST(ParseCount, ReadsDigits) {
  EXPECT_EQ(inventory::parse_count("0"), 0);
  EXPECT_EQ(inventory::parse_count("42"), 42);
  // 100000 is the largest count accepted, as parse_count refuses only what is above it.
  EXPECT_GT(inventory::parse_count("100000"), 99999);
  EXPECT_NO_THROW(inventory::parse_count("7"));
}

TEST(ParseCount, RefusesWhatIsNotACount) {
  EXPECT_THROW(inventory::parse_count(""), std::invalid_argument);
  EXPECT_THROW(inventory::parse_count("12a"), std::invalid_argument) << "a letter";
  // The first six digits give exactly 100000, which passes; the seventh makes 1000000 and throws.
  EXPECT_THROW(inventory::parse_count("1000000"), std::out_of_range);
  // The minus sign is not a digit, so a negative count is refused as text, not as a number out of
  // range.
  EXPECT_ANY_THROW(inventory::parse_count("-1"));
  ASSERT_THROW(inventory::parse_count("x"), std::exception);
}

TEST(ParseCount, TellsWhatItRefused) {
  try {
    inventory::parse_count("7up");
    // FAIL returns from the test body, so it is reached only if parse_count did not throw.
    FAIL() << "parse_count accepted 7up";
  } catch (const std::invalid_argument& error) {
    EXPECT_THAT(std::string(error.what()), HasSubstr("7up"));
  }
}

TEST(Average, OfSomeValues) {
  EXPECT_DOUBLE_EQ(inventory::average({1.0, 2.0, 4.0}), 7.0 / 3.0);
  EXPECT_FLOAT_EQ(static_cast<float>(inventory::average({0.1, 0.2})), 0.15f);
  // The mean is 1.0005, which lies 0.0005 from 1.0 and so within the tolerance of 0.001.
  EXPECT_NEAR(inventory::average({1.0, 1.001}), 1.0, 1e-3);
  EXPECT_DOUBLE_EQ(inventory::average({}), 0.0) << "no values";
}

TEST(Matchers, Collections) {
  const std::vector<int> none;
  const std::vector<int> some{3, 1, 2};
  EXPECT_THAT(none, IsEmpty());
  EXPECT_THAT(some, Not(IsEmpty()));
  EXPECT_THAT(some, ElementsAre(3, 1, 2));
  EXPECT_THAT(some, UnorderedElementsAre(1, 2, 3));
  // The same three values in another order: ElementsAre compares by position, unlike the matcher
  // above.
  EXPECT_THAT(some, Not(ElementsAre(1, 2, 3)));
  EXPECT_THAT(some.size(), ::testing::Eq(3u));
}

TEST(Trace, ScopedTraceInLoops) {
  for (int count = 1; count <= 3; ++count) {
    // The trace lasts until the end of its scope, so a failure in one turn of the loop names that
    // turn's count alone.
    SCOPED_TRACE("count " + std::to_string(count));
    EXPECT_LE(inventory::parse_count(std::to_string(count)), 3) << "at " << count;
  }
}

TEST(Skipping, SkipsWhenNothingToCheck) {
  // GTEST_SKIP returns from the body at once, which is why the FAIL after it does not count.
  GTEST_SKIP() << "no network in this build";
  FAIL() << "never reached";
}

// On the suite's name the prefix disables the whole suite; on a case's name, as in the next test,
// only that case.
TEST(DISABLED_Slow, WouldTakeLong) { FAIL() << "disabled"; }

TEST(Trim, DISABLED_Unicode) { FAIL() << "disabled"; }

TEST(Succeed, SaysSo) {
  SUCCEED() << "nothing to check";
  EXPECT_NE(inventory::trim(" a "), " a ");
}

// Fail when PORTED_GTEST_FAIL is set.

TEST(OnPurpose, WrongTrim) {
  const std::string expected = failures_on_purpose() ? "bolt " : "bolt";
  EXPECT_EQ(inventory::trim(" bolt "), expected) << "trailing space";
}

TEST(OnPurpose, WrongMatcher) {
  // Both arms hold two string literals and so have the same matcher type, which the conditional
  // operator needs. The parts are "a" and "b": the order "b", "a" matches, while "c" finds no
  // partner.
  EXPECT_THAT(inventory::split("a,b", ','),
              failures_on_purpose() ? UnorderedElementsAre("a", "c") : UnorderedElementsAre("b", "a"));
}

TEST(OnPurpose, FatalThenMore) {
  // A failed ASSERT returns from the body, so the check after it then does not run.
  ASSERT_FALSE(failures_on_purpose()) << "stops here";
  EXPECT_TRUE(true);
}

TEST(OnPurpose, AddFailureGoesOn) {
  // ADD_FAILURE records a failure without returning, so the comparison below still runs.
  if (failures_on_purpose()) ADD_FAILURE() << "recorded";
  EXPECT_LT(1, 2);
}

// A count that cannot be parsed ends a tool that must have one: the
// statement runs in a child process, which ends as the check asks.
[[noreturn]] void require_count(const std::string& text) {
  try {
    // parse_count runs before exit is called, so a refusal reaches the handler below. It returns
    // no negative number, so text that parses ends with status 0.
    std::exit(inventory::parse_count(text) >= 0 ? 0 : 1);
  } catch (const std::invalid_argument& refused) {
    std::fprintf(stderr, "%s\n", refused.what());
    std::exit(2);
  }
}

TEST(RequireCount, ExitsWithTwoOnText) {
  // Three things must agree: the child ends, its status is 2, and its standard error matches the
  // pattern, which is the text that parse_count put in the exception.
  EXPECT_EXIT(require_count("many"), ::testing::ExitedWithCode(2), "not a count: many");
}

TEST(RequireCount, AbortIsADeath) { EXPECT_DEATH(std::abort(), ""); }

TEST(RequireCount, KilledBySignal) {
  // SIGKILL cannot be caught or ignored, so the child is sure to end by the signal itself.
  ASSERT_EXIT(std::raise(SIGKILL), ::testing::KilledBySignal(SIGKILL), "");
}

}  // namespace
