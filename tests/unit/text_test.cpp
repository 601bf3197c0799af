#include "gild/text.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

struct LossyCase {
  std::string bytes;
  std::string text;
};

TEST(Utf8, InvalidSequencesBecomeOneReplacementPerMaximalSubpart) {
  const std::string fffd = "\xEF\xBF\xBD";
  const LossyCase cases[] = {
      {"", ""},
      {"plain ascii\n", "plain ascii\n"},
      {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
      {"f\xFFo", "f" + fffd + "o"},
      {"\x80", fffd},
      {"\xC3", fffd},                          // truncated at the end
      {"\xE2\x82" "A", fffd + "A"},            // truncated three-byte sequence is one subpart
      {"\xE0\x80\x80", fffd + fffd + fffd},    // overlong: each byte on its own
      {"\xED\xA0\x80", fffd + fffd + fffd},    // surrogate
      {"\xF4\x90\x80\x80", fffd + fffd + fffd + fffd},  // above U+10FFFF
      {"\xF0\x9F\x98", fffd},
      {"\xC0\xAF", fffd + fffd},
      {std::string("a\0b", 3), std::string("a\0b", 3)},
  };
  for (const LossyCase& c : cases) {
    EXPECT_EQ(gild::utf8_lossy(c.bytes), c.text) << testing::PrintToString(c.bytes);
    EXPECT_EQ(gild::is_valid_utf8(c.bytes), c.bytes == c.text) << testing::PrintToString(c.bytes);
  }
}

}  // namespace
