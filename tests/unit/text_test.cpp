/*
 * Checks the UTF-8 helpers: repairing and validating text, decoding at a position, classifying
 * single bytes, counting characters and cutting a prefix. Most tests walk a table of inputs chosen
 * at the edges of what is well formed. Repair and validation share one table, so the two must
 * agree on what counts as invalid.
 */
#include "gild/text.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

namespace {

using namespace std::string_view_literals;

struct LossyCase {
  std::string bytes;
  std::string text;
};

// A maximal subpart is the longest start of a well-formed sequence. E2 82 before "A" is such a
// start and gives one replacement, while 80 may not follow E0, so E0 80 80 gives three.
TEST(Utf8, InvalidSequencesBecomeOneReplacementPerMaximalSubpart) {
  const std::string fffd = "\xEF\xBF\xBD";
  const LossyCase cases[] = {
      {"", ""},
      {"plain ascii\n", "plain ascii\n"},
      {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
      {"f\xFFo", "f" + fffd + "o"},
      {"\x80", fffd},
      {"\xC3", fffd},  // truncated at the end
      {"\xE2\x82"
       "A",
       fffd + "A"},                                     // truncated three-byte sequence is one subpart
      {"\xE0\x80\x80", fffd + fffd + fffd},             // overlong: each byte on its own
      {"\xED\xA0\x80", fffd + fffd + fffd},             // surrogate
      {"\xF4\x90\x80\x80", fffd + fffd + fffd + fffd},  // above U+10FFFF
      {"\xF0\x9F\x98", fffd},
      {"\xC0\xAF", fffd + fffd},
      {std::string("a\0b", 3), std::string("a\0b", 3)},
  };
  for (const LossyCase& c : cases) {
    EXPECT_EQ(gild::detail::utf8_lossy(c.bytes), c.text) << testing::PrintToString(c.bytes);
    // Text is valid exactly when repair leaves it unchanged, so no separate expected flag is
    // needed.
    EXPECT_EQ(gild::detail::is_valid_utf8(c.bytes), c.bytes == c.text) << testing::PrintToString(c.bytes);
  }
}

TEST(Utf8, ReplacementCharacterIsUFFFD) {
  EXPECT_EQ(gild::detail::replacement_character, "\uFFFD"sv);
  EXPECT_EQ(gild::detail::utf8_lossy("\xFF"), gild::detail::replacement_character);
}

// An empty code point marks input that must be refused; the length is then not compared.
struct DecodeCase {
  std::string_view bytes;
  std::size_t pos;
  std::optional<char32_t> code_point;
  std::size_t length;
};

// The accepted rows sit mostly at the limits of each length, such as 7F and C2 80, or DF BF and E0
// A0 80. For C3 A9 the payload bits give 3 * 64 + 0x29 = 0xE9.
TEST(Utf8, DecodesTheWellFormedSequenceAtAPosition) {
  const DecodeCase cases[] = {
      {"a"sv, 0, U'a', 1},
      {std::string_view("\0", 1), 0, U'\0', 1},
      {"\x7F"sv, 0, 0x7F, 1},
      {"\xC2\x80"sv, 0, 0x80, 2},
      {"x\xC3\xA9y"sv, 1, 0xE9, 2},
      {"\xDF\xBF"sv, 0, 0x7FF, 2},
      {"\xE0\xA0\x80"sv, 0, 0x800, 3},
      {"\xE2\x80\xA8"sv, 0, 0x2028, 3},
      {"\xED\x9F\xBF"sv, 0, 0xD7FF, 3},
      {"\xEF\xBF\xBD"sv, 0, 0xFFFD, 3},
      {"\xF0\x90\x80\x80"sv, 0, 0x10000, 4},
      {"\xF4\x8F\xBF\xBF"sv, 0, 0x10FFFF, 4},
      // Ill-formed: a lone continuation, overlong forms, a surrogate, above
      // U+10FFFF, a cut sequence, a lead that starts nothing, past the end.
      {"\x80"sv, 0, std::nullopt, 0},
      {"\xC3\xA9"sv, 1, std::nullopt, 0},
      {"\xC1\xBF"sv, 0, std::nullopt, 0},
      {"\xE0\x9F\xBF"sv, 0, std::nullopt, 0},
      {"\xF0\x8F\xBF\xBF"sv, 0, std::nullopt, 0},
      {"\xED\xA0\x80"sv, 0, std::nullopt, 0},
      {"\xF4\x90\x80\x80"sv, 0, std::nullopt, 0},
      {"\xE2\x82"sv, 0, std::nullopt, 0},
      {"\xF5\x80\x80\x80"sv, 0, std::nullopt, 0},
      {"a"sv, 1, std::nullopt, 0},
  };
  for (const DecodeCase& c : cases) {
    const std::optional<gild::detail::Utf8Character> character = gild::detail::decode_utf8(c.bytes, c.pos);
    // Both sides must agree on presence before either is dereferenced; refused rows end at the
    // check below.
    ASSERT_EQ(character.has_value(), c.code_point.has_value())
        << testing::PrintToString(c.bytes) << " at " << c.pos;
    if (!character) continue;
    EXPECT_EQ(character->code_point, *c.code_point) << testing::PrintToString(c.bytes);
    EXPECT_EQ(character->length, c.length) << testing::PrintToString(c.bytes);
  }
}

TEST(Utf8, LeadLengthAndContinuationByByte) {
  // The counter is an int because a char cannot reach 256 to end the loop.
  for (int value = 0; value < 256; ++value) {
    const char byte = static_cast<char>(value);
    // The length follows from the byte's range alone and validates nothing: a continuation byte
    // gives 1, and FF gives 4 although it cannot start a sequence.
    const std::size_t expected = value >= 0xF0 ? 4 : value >= 0xE0 ? 3 : value >= 0xC0 ? 2 : 1;
    EXPECT_EQ(gild::detail::utf8_lead_length(byte), expected) << value;
    EXPECT_EQ(gild::detail::is_utf8_continuation(byte), value >= 0x80 && value < 0xC0) << value;
  }
}

TEST(Utf8, CountsCharactersNotBytes) {
  const struct {
    std::string_view text;
    std::size_t count;
  } rows[] = {
      {""sv, 0},
      {"--color <auto|always|never>"sv, 27},
      {"caf\xC3\xA9"sv, 4},
      {"\xE2\x82\xAC\xF0\x9F\x98\x80!"sv, 3},
  };
  // The third multi-byte row has 3 + 4 + 1 = 8 bytes but counts as 3 characters.
  for (const auto& row : rows) EXPECT_EQ(gild::detail::utf8_character_count(row.text), row.count) << row.text;
}

TEST(Utf8, PrefixNeverSplitsACharacter) {
  const struct {
    std::string_view text;
    std::size_t max_bytes;
    std::string_view prefix;
  } rows[] = {
      {"short"sv, 15, "short"sv},
      {"exactly_fifteen"sv, 15, "exactly_fifteen"sv},
      {"sixteen_bytes_xx"sv, 15, "sixteen_bytes_x"sv},
      {"abcdefghijklmn\xC3\xA9"sv, 15, "abcdefghijklmn"sv},  // é would end past the limit
      {"abcdefghijklm\xC3\xA9z"sv, 15, "abcdefghijklm\xC3\xA9"sv},
      {"abcdefghijkl\xF0\x9F\x98\x80"sv, 15, "abcdefghijkl"sv},
      {"\xE2\x82\xAC"sv, 2, ""sv},
      {"abc"sv, 0, ""sv},
  };
  // The limit is in bytes and a character that would cross it is dropped whole. Fourteen letters
  // and a two-byte é make 16, so a limit of 15 leaves 14 bytes; with thirteen letters the é ends
  // exactly at 15 and stays. If even the first character does not fit, the prefix is empty.
  for (const auto& row : rows) {
    EXPECT_EQ(gild::detail::utf8_prefix(row.text, row.max_bytes), row.prefix)
        << row.text << " / " << row.max_bytes;
  }
}

}  // namespace
