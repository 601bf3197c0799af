// Reading settings: sections for the variations of one input, a table of
// lines that must be refused, non-fatal checks over several keys.

#include <string>
#include <string_view>
#include <vector>

#include "gild/test.hpp"
#include "settings.hpp"

namespace {

using ported::parse_settings;
using ported::ParseError;
using ported::Settings;

GILD_GROUP("parsing") {
  GILD_TEST(reads_pairs, "reads key = value pairs") {
    std::string text = "name = gild\n";
    GILD_SECTION("as written") { gild::check_eq(parse_settings(text).at("name"), "gild"); }
    // The check below stands after both inner sections, so whichever of them adds to the text,
    // comments and blank lines must leave the same single setting.
    GILD_SECTION("with spaces around") {
      text = "  name\t=   gild  \n";
      GILD_SECTION("and a comment") { text += "# a comment\n"; }
      GILD_SECTION("and a blank line") { text += "\n\n"; }
      gild::check_eq(parse_settings(text), Settings{{"name", "gild"}});
    }
    // The parser assigns over an existing key, so a duplicate is no error.
    GILD_SECTION("where a later line wins") {
      text += "name = other\n";
      gild::check_eq(parse_settings(text).at("name"), "other");
    }
  }

  GILD_TEST(reads_every_key) {
    // The third line is blank once its comment is cut, and a key with nothing after '=' is kept
    // with an empty value, so four lines give three settings.
    const Settings settings = parse_settings("a = 1\nb = two\n# c = 3\nd=\n");
    const gild::Context context("while reading four lines");
    gild::expect_eq(settings.size(), 3u);
    gild::expect_eq(settings.at("a"), "1");
    gild::expect_eq(settings.at("b"), "two");
    gild::expect_eq(settings.at("d"), "");
    // at() throws for a missing key, so a, b and d are in the map by now and these iterator steps
    // stay in range.
    gild::expect_range_eq(
        std::vector<std::string>{"a", "b", "d"},
        std::vector<std::string>{settings.begin()->first, std::next(settings.begin())->first,
                                 std::prev(settings.end())->first});
  }

  struct BadLine {
    std::string_view label;
    std::string_view text;
    std::string_view message;
  };

  constexpr BadLine bad_lines[] = {
      {"missing_equals", "name gild\n", "line 1: expected key = value"},
      {"empty_key", "= gild\n", "line 1: the key is empty"},
      {"counts_lines", "# settings\n\na = 1\nb\n", "line 4: expected key = value"},
  };

  GILD_TEST_P(refuses, bad_lines, row) {
    GILD_CAPTURE(row.text);
    gild::check_throws_with<ParseError>([&] { return parse_settings(row.text); }, row.message);
  }

  GILD_TEST(formats_in_key_order) {
    // The lines go in as b, a, c; the ordering of the map sorts them.
    const std::string text = ported::format_settings(parse_settings("b = 2\na = 1\nc = 3\n"));
    gild::check_lines_eq(text, "a = 1\nb = 2\nc = 3\n");
    gild::check_starts_with(text, "a = 1");
    gild::check_matches(text, "(\\w = \\d\n)+");
  }
}

}  // namespace
