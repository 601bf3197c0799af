#include "gild/white_space.hpp"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>

#include "gild/debug_text.hpp"

namespace {

using namespace std::string_view_literals;

TEST(WhiteSpace, IsTheWhiteSpacePropertyAndNothingBeside) {
  for (const char32_t c :
       std::initializer_list<char32_t>{0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x20, 0x85, 0xA0, 0x1680, 0x2000, 0x2005,
                                       0x200A, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000}) {
    EXPECT_TRUE(gild::detail::is_white_space(c)) << std::hex << static_cast<unsigned>(c);
  }
  // Neighbours of the ranges, and characters that only look blank.
  for (const char32_t c : std::initializer_list<char32_t>{
           0x00,   0x08,   0x0E,   0x1F,   0x21,   0x84,   0x86,   0x9F,   0xA1,   0x167F, 0x1681, 0x180E,
           0x1FFF, 0x200B, 0x2027, 0x202A, 0x202E, 0x2030, 0x205E, 0x2060, 0x2FFF, 0x3001, 0xFEFF}) {
    EXPECT_FALSE(gild::detail::is_white_space(c)) << std::hex << static_cast<unsigned>(c);
  }
}

struct TrimCase {
  std::string_view text;
  std::string_view expected;
};

TEST(WhiteSpace, TrimsOnlyWhiteSpaceCodePointsAtTheEnds) {
  const TrimCase cases[] = {
      {"", ""},
      {" a ", "a"},
      {"\u0085\u00A0a b\u2003\u3000", "a b"},
      {"\u200Ba\u200B", "\u200Ba\u200B"},
      {"\u00E9", "\u00E9"},  // a two-byte letter is kept
      {"\U0001F600 ", "\U0001F600"},
      {"\u2000\u2001\u2002\u2004\u2005\u2006\u2007\u2008\u2009\u200A", ""},
      {"\t\n\v\f\r 1 \r\n", "1"},
      {"\u1680\u2028\u2029\u202F\u205F-7", "-7"},
  };
  for (const TrimCase& c : cases) {
    EXPECT_EQ(gild::detail::trim_white_space(c.text), c.expected) << gild::quoted_text(c.text);
  }
}

// Names in reports may hold any bytes: only a well-formed White_Space
// sequence is trimmed, so continuation bytes that would read as a space on
// their own, overlong spaces and cut sequences all stay.
TEST(WhiteSpace, IllFormedBytesAreNoWhiteSpace) {
  const TrimCase cases[] = {
      {"\x85"sv, "\x85"sv},  // the last byte of U+0085 alone
      {"\xA0"
       "a\xA0"sv,
       "\xA0"
       "a\xA0"sv},  // the last byte of U+00A0 alone
      {"\xE0\x80\xA0"
       "a"sv,
       "\xE0\x80\xA0"
       "a"sv},                                       // an overlong space
      {"\xC0\xA0"sv, "\xC0\xA0"sv},                  // another
      {"a\xE2\x80"sv, "a\xE2\x80"sv},                // U+2000 cut short
      {"\x80\x80\x80\xC2\xA0"sv, "\x80\x80\x80"sv},  // a no-break space after stray bytes
      {"\xFF \xFF"sv, "\xFF \xFF"sv},
      {" \xFF "sv, "\xFF"sv},
      {"\xE2\xC2\x85"sv, "\xE2"sv},      // a next-line mark after a cut lead
      {"\xE2\x80\x80\x85"sv, "\x85"sv},  // U+2000, then a stray byte
      {std::string_view("\0 ", 2), std::string_view("\0", 1)},
  };
  for (const TrimCase& c : cases) {
    EXPECT_EQ(gild::detail::trim_white_space(c.text), c.expected) << gild::quoted_text(c.text);
  }
}

TEST(WhiteSpace, TheResultLiesInsideTheText) {
  const std::string text = "\u00A0 inner \u3000";
  const std::string_view trimmed = gild::detail::trim_white_space(text);
  EXPECT_EQ(trimmed.data(), text.data() + 3);
  EXPECT_EQ(trimmed.size(), 5u);
}

}  // namespace
