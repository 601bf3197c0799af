/*
 * Checks the number texts and the line builder that JSON output is made of. float_text has to give
 * a decimal without an exponent that reads back as the same double, float_seconds_text does the
 * same for a duration in seconds, and JsonLine collects members in call order until finish closes
 * the object and ends the line.
 */
#include "report/json_text.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

struct FloatCase {
  double value;
  std::string_view expected;
};

TEST(FloatText, ShortestDecimalWithoutExponent) {
  const FloatCase cases[] = {
      {0.0, "0"},
      {1.0, "1"},
      {1.5e-7, "0.00000015"},
      {0.1, "0.1"},
      {0.3, "0.3"},
      {123456.789, "123456.789"},
      {0.012345678, "0.012345678"},
      {0.126374, "0.126374"},
      {2.5, "2.5"},
      {9007199254740992.0, "9007199254740992"},
      {1e21, "1000000000000000000000"},
      // The nearest double to 10^23 lies below it; its whole digits read back.
      {1e23, "99999999999999991611392"},
  };
  for (const FloatCase& c : cases) {
    const std::string text = gild::float_text(c.value);
    EXPECT_EQ(text, c.expected) << c.value;
    // Reading the text back must give the identical double, so a text that is merely close fails
    // here.
    EXPECT_EQ(std::strtod(text.c_str(), nullptr), c.value) << text;
  }
}

// The smallest positive double needs 323 zeros after the point before its 5. The largest has 309
// digits, and the search for a non-digit shows that no point or exponent slipped in.
TEST(FloatText, ExtremesAreWrittenInFullAndReadBack) {
  const double smallest = 5e-324;
  const std::string small_text = gild::float_text(smallest);
  EXPECT_EQ(small_text, "0." + std::string(323, '0') + "5");
  EXPECT_EQ(std::strtod(small_text.c_str(), nullptr), smallest);

  const double largest = 1.7976931348623157e308;
  const std::string text = gild::float_text(largest);
  EXPECT_EQ(text.size(), 309u);
  EXPECT_EQ(text.find_first_not_of("0123456789"), std::string::npos);
  EXPECT_EQ(text.substr(0, 17), "17976931348623157");
  EXPECT_EQ(std::strtod(text.c_str(), nullptr), largest);
}

struct SecondsCase {
  gild::Duration duration;
  std::string_view expected;
};

// The last row matters most: 61 whole seconds and a single nanosecond must both survive in one
// number.
TEST(FloatSecondsText, WholeSecondsPlusNanoseconds) {
  using std::chrono::nanoseconds;
  const SecondsCase cases[] = {
      {nanoseconds(0), "0"},
      {nanoseconds(12'345'678), "0.012345678"},
      {nanoseconds(126'374'000), "0.126374"},
      {nanoseconds(1'000'000'000), "1"},
      {nanoseconds(2'500'000'000), "2.5"},
      {nanoseconds(150), "0.00000015"},
      {nanoseconds(61'000'000'001), "61.000000001"},
  };
  for (const SecondsCase& c : cases) EXPECT_EQ(gild::float_seconds_text(c.duration), c.expected);
}

TEST(JsonLine, MembersInOrderOnOneLine) {
  gild::JsonLine line;
  // number_text places its text without quotes, so 0.5 stays a number, while string quotes and
  // escapes its value.
  line.string("type", "test")
      .number("count", 18446744073709551615u)
      .boolean("yes", true)
      .boolean("no", false)
      .number_text("time", "0.5")
      .string("text", "a\"b\n");
  EXPECT_EQ(
      std::move(line).finish(),
      R"({ "type": "test", "count": 18446744073709551615, "yes": true, "no": false, "time": 0.5, "text": "a\"b\n" })"
      "\n");
}

// With no members both inner spaces remain. Unlike json_escape, which copies a stray FF, the line
// builder replaces it with EF BF BD and leaves the valid two-byte character alone.
TEST(JsonLine, EmptyObjectAndInvalidUtf8Values) {
  EXPECT_EQ(gild::JsonLine().finish(), "{  }\n");
  gild::JsonLine line;
  line.string("s", "f\xFFo\xC3\xA9");
  EXPECT_EQ(std::move(line).finish(), "{ \"s\": \"f\xEF\xBF\xBDo\xC3\xA9\" }\n");
}

}  // namespace
