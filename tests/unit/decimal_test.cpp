/*
 * Checks the unsigned 64-bit and signed 32-bit decimal parsers with tables of input and wanted
 * text. One helper turns a result into the parsed number or the error's message, so accepted and
 * rejected inputs share a column and an error of the wrong kind shows as a different text.
 */
#include "gild/decimal.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

using gild::detail::DecimalError;

template <class T>
std::string describe(const gild::Expected<T, gild::detail::DecimalError>& result) {
  if (!result) return std::string(gild::detail::decimal_error_text(result.error()));
  return std::to_string(*result);
}

struct Case {
  const char* text;
  const char* expected;
};

// The limit is 2^64 - 1, and one more is too large. A lone sign is an invalid digit, while empty
// input has an error of its own. In "99999999999999999999x" the number overflows before the `x` is
// reached, so the overflow is reported.
TEST(Decimal, UnsignedSixtyFourBit) {
  const Case cases[] = {
      {"0", "0"},
      {"+4", "4"},
      {"18446744073709551615", "18446744073709551615"},
      {"18446744073709551616", "number too large to fit in target type"},
      {"", "cannot parse integer from empty string"},
      {"+", "invalid digit found in string"},
      {"-1", "invalid digit found in string"},
      {" 2", "invalid digit found in string"},
      {"2x", "invalid digit found in string"},
      {"++2", "invalid digit found in string"},
      {"99999999999999999999x", "number too large to fit in target type"},
  };
  for (const Case& c : cases) EXPECT_EQ(describe(gild::detail::parse_u64(c.text)), c.expected) << c.text;
}

// The negative range reaches one further than the positive one, so -2147483648 parses and
// 2147483648 does not. The sign picks between too large and too small, and the first problem from
// the left wins: "-99999999999a" is too small, "a9" an invalid digit.
TEST(Decimal, SignedThirtyTwoBit) {
  const Case cases[] = {
      {"0", "0"},
      {"+0", "0"},
      {"-1", "-1"},
      {"2147483647", "2147483647"},
      {"-2147483648", "-2147483648"},
      {"2147483648", "number too large to fit in target type"},
      {"-2147483649", "number too small to fit in target type"},
      {"", "cannot parse integer from empty string"},
      {"-", "invalid digit found in string"},
      {"1 2", "invalid digit found in string"},
      {"0x10", "invalid digit found in string"},
      {"1_000", "invalid digit found in string"},
      {"99999999999a", "number too large to fit in target type"},
      {"-99999999999a", "number too small to fit in target type"},
      {"a9", "invalid digit found in string"},
  };
  for (const Case& c : cases) EXPECT_EQ(describe(gild::detail::parse_i32(c.text)), c.expected) << c.text;
}

}  // namespace
