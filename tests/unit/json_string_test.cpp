#include "gild/json_string.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <string_view>

namespace {

using namespace std::string_view_literals;

struct EscapeCase {
  std::string_view input;
  std::string_view expected;
};

TEST(JsonEscape, EveryControlByteHasItsOwnForm) {
  const std::string_view expected[0x20] = {
      R"(\u0000)", R"(\u0001)", R"(\u0002)", R"(\u0003)", R"(\u0004)", R"(\u0005)", R"(\u0006)", R"(\u0007)",
      R"(\b)",     R"(\t)",     R"(\n)",     R"(\u000b)", R"(\f)",     R"(\r)",     R"(\u000e)", R"(\u000f)",
      R"(\u0010)", R"(\u0011)", R"(\u0012)", R"(\u0013)", R"(\u0014)", R"(\u0015)", R"(\u0016)", R"(\u0017)",
      R"(\u0018)", R"(\u0019)", R"(\u001a)", R"(\u001b)", R"(\u001c)", R"(\u001d)", R"(\u001e)", R"(\u001f)",
  };
  for (int byte = 0; byte < 0x20; ++byte) {
    // Built from a count and a char, so byte 0 gives a string of length 1. Made from a C string it
    // would be empty, and the NUL would go untested.
    const std::string input(1, static_cast<char>(byte));
    EXPECT_EQ(gild::detail::json_escape(input), expected[byte]) << "byte " << byte;
  }
}

TEST(JsonEscape, OnlyTheTableBytesChange) {
  // The sv suffix takes the length from the literal, so the row that ends in \x00 keeps that byte;
  // a view made from a plain pointer would stop before it.
  const EscapeCase cases[] = {
      {"\x7f"sv, R"(\u007f)"sv},
      {"\""sv, R"(\")"sv},
      {"\\"sv, R"(\\)"sv},
      {"/"sv, "/"sv},
      {" "sv, " "sv},
      {"~"sv, "~"sv},
      {"'"sv, "'"sv},
      {""sv, ""sv},
      // Multi-byte UTF-8: é, €, U+1F600.
      {"\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"sv, "\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"sv},
      // Bytes of no valid sequence are still only copied.
      {"\x80\xFF\xC0"sv, "\x80\xFF\xC0"sv},
      {"a \"q\" \\ b\n\tc\x00"sv, R"(a \"q\" \\ b\n\tc\u0000)"sv},
      {"tests\\golden_tavik"sv, R"(tests\\golden_tavik)"sv},
  };
  for (const EscapeCase& c : cases) EXPECT_EQ(gild::detail::json_escape(c.input), c.expected) << c.input;
}

TEST(JsonEscape, AppendKeepsWhatWasThere) {
  std::string out = "x";
  gild::detail::append_json_escaped(out, "\"\n");
  EXPECT_EQ(out, R"(x\"\n)");
}

TEST(JsonEscape, RequiredOnlyGivesEveryControlByteItsCodeForm) {
  for (int byte = 0; byte < 0x20; ++byte) {
    const std::string input(1, static_cast<char>(byte));
    char expected[8];
    std::snprintf(expected, sizeof expected, "\\u%04x", static_cast<unsigned>(byte));
    EXPECT_EQ(gild::detail::json_escape(input, gild::detail::JsonEscapes::RequiredOnly), expected)
        << "byte " << byte;
  }
}

// The two forms differ only in the short escapes and in DEL; both decode to
// the same text.
TEST(JsonEscape, FormsSideBySide) {
  const struct {
    std::string_view input;
    std::string_view short_forms;
    std::string_view required_only;
  } rows[] = {
      {"/line\nbreak\x01"sv, R"(/line\nbreak\u0001)"sv, R"(/line\u000abreak\u0001)"sv},
      {"\b\t\f\r"sv, R"(\b\t\f\r)"sv, R"(\u0008\u0009\u000c\u000d)"sv},
      {"\x7f"sv, R"(\u007f)"sv, "\x7f"sv},
      {"say \"hi\" \\ there"sv, R"(say \"hi\" \\ there)"sv, R"(say \"hi\" \\ there)"sv},
      {"caf\xC3\xA9 \xFF"sv, "caf\xC3\xA9 \xFF"sv, "caf\xC3\xA9 \xFF"sv},
      {""sv, ""sv, ""sv},
  };
  for (const auto& row : rows) {
    EXPECT_EQ(gild::detail::json_escape(row.input, gild::detail::JsonEscapes::ShortForms), row.short_forms)
        << row.input;
    EXPECT_EQ(gild::detail::json_escape(row.input, gild::detail::JsonEscapes::RequiredOnly),
              row.required_only)
        << row.input;
  }
  // The form has to reach the appending function too: with the short forms this call would add a
  // backslash and an n instead.
  std::string out = "x";
  gild::detail::append_json_escaped(out, "\n", gild::detail::JsonEscapes::RequiredOnly);
  EXPECT_EQ(out, R"(x\u000a)");
}

}  // namespace
