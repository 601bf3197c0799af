/*
 * Checks that append_escaped adds a text to a string with the bytes listed in a table replaced and
 * the others copied as they are.
 */
#include "base/byte_escapes.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

using namespace std::string_view_literals;

// Built at compile time by a lambda called on the spot; bytes without an entry here are copied
// unchanged.
constexpr gild::ByteEscapes test_escapes = [] {
  gild::ByteEscapes escapes{};
  escapes['<'] = "&lt;";
  escapes['\0'] = "\\0";
  escapes[0x7F] = "<DEL>";
  return escapes;
}();

TEST(ByteEscapes, ReplacesTableBytesAndCopiesTheRest) {
  const struct {
    std::string_view text;
    std::string_view expected;
  } rows[] = {
      {""sv, ""sv},
      {"plain"sv, "plain"sv},
      {"<"sv, "&lt;"sv},
      {"a<b<<c<"sv, "a&lt;b&lt;&lt;c&lt;"sv},
      {std::string_view("x\0y", 3), "x\\0y"sv},
      {"\x7F"sv, "<DEL>"sv},
      // Bytes from 0x80 up are never looked up.
      {"\xC3\xA9<\xFF\x80"sv, "\xC3\xA9&lt;\xFF\x80"sv},
  };
  for (const auto& row : rows) {
    // The prefix would be lost if the function assigned to the string instead of appending.
    std::string out = "kept:";
    gild::append_escaped(out, row.text, test_escapes);
    EXPECT_EQ(out, "kept:" + std::string(row.expected)) << row.text;
  }
}

}  // namespace
