// The fuzz targets' read-back checks are only worth something if they say no
// to what is broken: each reader against texts it must accept, with what it
// reads, and texts it must refuse.

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "fuzz/checks/exit_code_reference.hpp"
#include "fuzz/checks/json_check.hpp"
#include "fuzz/checks/number_check.hpp"
#include "fuzz/checks/padding_reference.hpp"
#include "fuzz/checks/quoted_check.hpp"
#include "fuzz/checks/require.hpp"
#include "fuzz/checks/shard_reference.hpp"
#include "fuzz/checks/utf8_reference.hpp"
#include "fuzz/checks/xml_check.hpp"

namespace {

using namespace std::string_view_literals;

// Kept as std::string so that the expected texts below can be joined with +, which string_view
// lacks.
const std::string fffd(fuzz::replacement_character);

// `text` only views its bytes, so it has to point at literals. A text with a NUL inside needs the
// sv suffix, because conversion from a plain literal stops at the first NUL.
struct ReadCase {
  std::string_view text;
  std::string read;
};

// One replacement stands for the longest start of a sequence that could still have become a
// character. In the long example F1 80 80 is cut off by E1, E1 80 by C2, and C2 by the b, which
// gives three; the lone 80 gives one, and 80 BF gives two because neither byte can begin anything.
// For the surrogate, ED allows only 80 to 9F as its second byte, so A0 does not join it and each
// of the three bytes counts alone.
TEST(Utf8Reference, MaximalSubpartsBecomeOneReplacementEach) {
  const ReadCase cases[] = {
      {"plain \xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"sv, "plain \xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
      // The example of the Unicode standard, chapter 3: a F1 80 80 E1 80 C2 b 80 c 80 BF d.
      {"a\xF1\x80\x80\xE1\x80\xC2"
       "b\x80"
       "c\x80\xBF"
       "d"sv,
       "a" + fffd + fffd + fffd + "b" + fffd + "c" + fffd + fffd + "d"},
      {"\xED\xA0\x80"sv, fffd + fffd + fffd},             // a surrogate
      {"\xC0\xAF"sv, fffd + fffd},                        // an overlong form
      {"\xF4\x90\x80\x80"sv, fffd + fffd + fffd + fffd},  // above U+10FFFF
      {"\xE2\x82"sv, fffd},                               // cut short
  };
  for (const ReadCase& c : cases) {
    EXPECT_EQ(fuzz::lossy_utf8(c.text), c.read) << c.text;
    // Ties the two functions together: a text is valid exactly when the lossy reading leaves it
    // unchanged.
    EXPECT_EQ(fuzz::valid_utf8(c.text), c.read == c.text) << c.text;
  }
}

// Numbers are expected back as their spelling, not as a value, so 18446744073709551615 and -0.5e+3
// lose nothing to rounding or reformatting.
TEST(JsonCheck, ReadsLinesInTheLayout) {
  const fuzz::JsonLineRead read = fuzz::read_json_line(
      R"({ "type": "test", "n": 18446744073709551615, "t": -0.5e+3, "ok": true, "no": false, )"
      R"("s": "a\"\\\/\b\f\n\r\t\u00e9\ud83d\ude00\u0000" })"
      "\n");
  // Stops here on a refusal, since the members are worth comparing only after an accepted line.
  ASSERT_EQ(read.error, "");
  const std::vector<fuzz::JsonMember> expected = {
      {"type", "test"},
      {"n", fuzz::JsonNumber{"18446744073709551615"}},
      {"t", fuzz::JsonNumber{"-0.5e+3"}},
      {"ok", true},
      {"no", false},
      {"s", std::string("a\"\\/\b\f\n\r\t\xC3\xA9\xF0\x9F\x98\x80\0"sv)},
  };
  EXPECT_EQ(read.members, expected);
  // An object without members keeps the space after the opening brace and the one before the
  // closing brace, hence two in a row.
  EXPECT_EQ(fuzz::read_json_line("{  }\n").error, "");
}

// Some of these lines are good JSON and fail only on the layout, such as a missing space after a
// colon. A reader that merely parsed JSON would let them through.
TEST(JsonCheck, RefusesWhatIsNotStrictJsonOrNotTheLayout) {
  const std::string_view refused[] = {
      "{ \"a\": 1 }",             // no line feed
      "{ \"a\": 1 }\n\n",         // more than one line
      "{\"a\": 1 }\n",            // layout: "{ "
      "{ \"a\":1 }\n",            // layout: ": "
      "{ \"a\": 1,\"b\": 2 }\n",  // layout: ", "
      "{ \"a\": 01 }\n",          // leading zero
      "{ \"a\": 1. }\n",          // no decimals after the point
      "{ \"a\": .5 }\n",
      "{ \"a\": nan }\n",
      "{ \"a\": inf }\n",
      "{ \"a\": 'x' }\n",
      "{ \"a\": \"tab\there\" }\n",  // raw control character
      "{ \"a\": \"\x7F\xFF\" }\n",   // invalid UTF-8
      "{ \"a\": \"\\x41\" }\n",      // no such escape
      "{ \"a\": \"\\u12\" }\n",
      "{ \"a\": \"\\ud800\" }\n",  // lone surrogates
      "{ \"a\": \"\\udc00\\ud800\" }\n",
      "{ \"a\": \"open }\n",
      "{ a: 1 }\n",
  };
  // Only a non-empty error is asked for, so the wording of the messages can change without
  // touching this test.
  for (const std::string_view line : refused) EXPECT_NE(fuzz::read_json_line(line).error, "") << line;
}

TEST(XmlCheck, AttributeValuesReadAsAParserReadsThem) {
  // A tab or carriage return written as a character reference survives as itself, while the raw
  // byte turns into a space. A writer that wants to keep one must therefore escape it.
  const ReadCase cases[] = {
      {"plain", "plain"},
      {"&amp;&lt;&gt;&quot;&apos;", "&<>\"'"},
      {"&#x9;&#xA;&#xD;&#65;&#x1F600;", "\t\n\rA\xF0\x9F\x98\x80"},
      // Raw tab and carriage return are normalised to spaces.
      {"a\tb\rc", "a b c"},
  };
  for (const ReadCase& c : cases) {
    const fuzz::XmlRead read = fuzz::read_xml_attribute(c.text);
    EXPECT_EQ(read.error, "") << c.text;
    EXPECT_EQ(read.text, c.read) << c.text;
  }
  // &nbsp; is not among the five entities XML predefines, and U+0000, U+FFFE and U+D800 are not
  // XML characters even when written as references. The raw line feed is refused too, although the
  // raw tab and carriage return above are accepted.
  const std::string_view refused[] = {
      "a<b", "a\"b", "a & b", "&nbsp;",     "&#x0;",    "&#xFFFE;", "&#xD800;",
      "&#;", "&#x;", "&#12",  "line\nfeed", "bell\x07", "bad\xFF",
  };
  for (const std::string_view value : refused) EXPECT_NE(fuzz::read_xml_attribute(value).error, "") << value;
}

// Content is a run of CDATA sections with character references for line feeds and carriage returns
// between them. Within a section nothing is markup until the first "]]>", so an inner "<![CDATA["
// or "&amp;" stays as literal text.
TEST(XmlCheck, CdataContentReadsAsAParserReadsIt) {
  // "]]>" cannot stand inside one section, so it is split over two: "<![CDATA[x]]]]>" yields "x]]"
  // and "<![CDATA[>y]]>" yields ">y", together "x]]>y".
  const ReadCase cases[] = {
      {"<![CDATA[]]>", ""},
      {"<![CDATA[a]]>&#xA;<![CDATA[b]]>", "a\nb"},
      {"<![CDATA[x]]]]><![CDATA[>y]]>", "x]]>y"},
      {"<![CDATA[<![CDATA[<?&amp;]]>", "<![CDATA[<?&amp;"},
      // A raw carriage return inside a section reads back as a line feed.
      {"<![CDATA[a\rb]]>", "a\nb"},
      {"&#xD;&#xA;", "\r\n"},
  };
  for (const ReadCase& c : cases) {
    const fuzz::XmlRead read = fuzz::read_cdata_content(c.text);
    EXPECT_EQ(read.error, "") << c.text;
    EXPECT_EQ(read.text, c.read) << c.text;
  }
  // Unlike a general XML parser, the reader takes no bare text, no elements, no &amp; outside a
  // section and no raw line feed inside one. EF BF BF is U+FFFF, which XML excludes although its
  // UTF-8 is well formed.
  const std::string_view refused[] = {
      "text",  "<![CDATA[open", "<![CDATA[a]]>b",   "<![CDATA[a\nb]]>",
      "&amp;", "&#x1;",         "<![CDATA[\x01]]>", "<![CDATA[\xEF\xBF\xBF]]>",
      "<b/>",
  };
  for (const std::string_view content : refused)
    EXPECT_NE(fuzz::read_cdata_content(content).error, "") << content;
}

// Tab, line feed, carriage return, U+0085 and a genuine U+FFFD pass unchanged. NUL, escape, U+FFFE
// and U+FFFF are well-formed UTF-8 but no XML characters, so they are replaced just as the stray
// FF byte is.
TEST(XmlCheck, ReferenceTextReplacesWhatXmlCannotHold) {
  const ReadCase cases[] = {
      {"tab\t lf\n cr\r \xC2\x85 \xEF\xBF\xBD"sv, "tab\t lf\n cr\r \xC2\x85 \xEF\xBF\xBD"},
      {"nul\x00 esc\x1B"sv, "nul" + fffd + " esc" + fffd},
      {"\xEF\xBF\xBE\xEF\xBF\xBF\xFF"sv, fffd + fffd + fffd},
  };
  for (const ReadCase& c : cases) EXPECT_EQ(fuzz::xml_reference_text(c.text), c.read) << c.text;
}

TEST(QuotedCheck, ReadsEveryEscape) {
  const fuzz::QuotedRead read = fuzz::read_quoted(R"("a\"\\\n\r\t\0\x01\x7f\xff\u0085\u00e9 é")");
  EXPECT_EQ(read.error, "");
  EXPECT_EQ(read.bytes, "a\"\\\n\r\t\0\x01\x7F\xFF\xC2\x85\xC3\xA9 \xC3\xA9"sv);
  // Each text must have one spelling, so escapes nobody needs are refused as well: \x41 is a
  // printable A, and \xFF uses upper-case digits. A raw U+0085 must be escaped, while the raw é
  // above may stand as it is.
  const std::string_view refused[] = {
      "no quotes", "\"",       "\"a\"b\"",  "\"raw\ttab\"", "\"raw\x7F\"", "\"raw \xC2\x85\"", "\"bad \xFF\"",
      "\"\\q\"",   "\"\\x4\"", "\"\\x41\"", "\"\\xFF\"",    "\"\\ud800\"", "\"ends\\\"",
  };
  for (const std::string_view quoted : refused) EXPECT_NE(fuzz::read_quoted(quoted).error, "") << quoted;
}

// The list has one accepted spelling: a comma and one space between values, no leading zeros, and
// values from 0 to 255.
TEST(QuotedCheck, ByteLists) {
  EXPECT_EQ(fuzz::read_byte_list("[]").bytes, std::vector<std::uint8_t>{});
  const fuzz::ByteListRead read = fuzz::read_byte_list("[78, 111, 10, 0, 255]");
  EXPECT_EQ(read.error, "");
  EXPECT_EQ(read.bytes, (std::vector<std::uint8_t>{78, 111, 10, 0, 255}));
  for (const std::string_view refused : {"[1,2]", "[256]", "[01]", "[ 1]", "[1, ]", "[-1]", "1, 2", "[1"}) {
    EXPECT_NE(fuzz::read_byte_list(refused).error, "") << refused;
  }
}

// Exactly two decimals are required, and no more than three commas are used. Beyond that the front
// group takes the extra digits, so 1234567890123.00 is written 1234,567,890,123.00 and the form
// with a fourth comma is refused. `plain` is the same number with the commas taken out.
TEST(NumberCheck, GroupedNumbers) {
  const ReadCase cases[] = {
      {"0.00", "0.00"},
      {"12.50", "12.50"},
      {"999.99", "999.99"},
      {"1,000.00", "1000.00"},
      {"1,234,005.25", "1234005.25"},
      {"1,234,567,890.13", "1234567890.13"},
      {"1234,567,890,123.00", "1234567890123.00"},
  };
  for (const ReadCase& c : cases) {
    const fuzz::GroupedNumber read = fuzz::read_grouped_number(c.text);
    EXPECT_EQ(read.error, "") << c.text;
    EXPECT_EQ(read.plain, c.read) << c.text;
  }
  for (const std::string_view refused :
       {"1234.00", "0,123.00", "1,23.00", "1,234.5", "1,234.500", "1,000,000,000,000.00", "01.00", "-1.00",
        "inf", "1,234", ",123.00", "1234567,890.00"}) {
    EXPECT_NE(fuzz::read_grouped_number(refused).error, "") << refused;
  }
}

// The second argument is the number of decimals the text must have, and `units` counts the
// smallest step they can show: 61.999s with 3 decimals is 61999 thousandths, 3600.00s with 2 is
// 360000 hundredths.
TEST(NumberCheck, DurationTexts) {
  EXPECT_EQ(fuzz::read_duration_text("0.005s", 3).units, 5u);
  EXPECT_EQ(fuzz::read_duration_text("61.999s", 3).units, 61999u);
  EXPECT_EQ(fuzz::read_duration_text("3600.00s", 2).units, 360000u);
  for (const std::string_view refused :
       {"0.05s", "00.000s", "1.000", ".000s", "1.0000s", "-1.000s", "1.00as"}) {
    EXPECT_NE(fuzz::read_duration_text(refused, 3).error, "") << refused;
  }
}

// A plain decimal has no exponent, no needless zero at either end and no plus sign. It is judged
// as text, so the 23-digit number passes although no 64-bit integer holds it.
TEST(NumberCheck, PlainDecimalsAndTheNextOneUp) {
  for (const std::string_view plain : {"0", "1", "-1.5", "0.00000015", "99999999999999991611392"}) {
    EXPECT_TRUE(fuzz::is_plain_decimal(plain)) << plain;
  }
  for (const std::string_view other : {"1.0", "01", "1e5", "-", "", ".5", "1.", "nan", "-inf", "+1"}) {
    EXPECT_FALSE(fuzz::is_plain_decimal(other)) << other;
  }
  // One is added to the last digit and carried leftwards past the point, keeping the number of
  // decimals: 0.19 becomes 0.20, not 0.2. The sign is left alone, so -9.9 moves away from zero to
  // -10.0, and a carry out of the front adds a digit, as from 9 to 10.
  const std::pair<std::string_view, std::string_view> next[] = {
      {"0.19", "0.20"}, {"-9.9", "-10.0"}, {"9", "10"}, {"0.", "1."}, {"12.3", "12.4"}};
  for (const auto& [text, up] : next) EXPECT_EQ(fuzz::next_decimal_up(text), up) << text;
}

// Reading from the left decides which problem is reported: 99999999999a is too large before the
// letter is reached, while a9 fails on its first byte.
TEST(ExitCodeReference, TrimsWhiteSpaceAndReadsFromTheLeft) {
  using fuzz::NumberProblem;
  const struct {
    std::string_view content;
    std::variant<std::int32_t, NumberProblem> expected;
  } cases[] = {
      {"0\n", 0},
      {"\r\n1\r\n", 1},
      {"+0", 0},
      {"-2147483648", std::int32_t{-2147483647 - 1}},
      {"2147483647", 2147483647},
      {"\xC2\xA0\xE3\x80\x80-1\xE2\x80\xA8\xC2\x85", -1},
      {"", NumberProblem::Empty},
      {" \t\v\f ", NumberProblem::Empty},
      {"+", NumberProblem::InvalidDigit},
      {"1 2", NumberProblem::InvalidDigit},
      {"0x10", NumberProblem::InvalidDigit},
      {"a9", NumberProblem::InvalidDigit},
      {"\xE2\x80\x8B"
       "1",
       NumberProblem::InvalidDigit},  // a zero-width space is no White_Space
      {"2147483648", NumberProblem::TooLarge},
      {"99999999999a", NumberProblem::TooLarge},
      {"-2147483649", NumberProblem::TooSmall},
  };
  for (const auto& c : cases) {
    // The range is half-open and counted in bytes. Content made only of white space leaves an
    // empty slice, which then reads as Empty; white space between digits is not trimmed and stays
    // an invalid digit.
    const fuzz::TrimmedRange range = fuzz::white_space_trimmed(c.content);
    const auto parsed = fuzz::reference_i32(c.content.substr(range.begin, range.end - range.begin));
    EXPECT_EQ(parsed, c.expected) << c.content;
  }
}

// The values probe the ends of the ranges, such as 0x09 and 0x0D or 0x2000 and 0x200A, and their
// neighbours just outside, 0x08, 0x0E and 0x200B. U+180E, U+2060 and U+FEFF may look like spaces
// but lack the property.
TEST(ExitCodeReference, WhiteSpaceProperty) {
  for (const char32_t space : std::initializer_list<char32_t>{
           0x09, 0x0D, 0x20, 0x85, 0xA0, 0x1680, 0x2000, 0x200A, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000}) {
    // The cast is needed for the message: C++20 deletes the stream output of char32_t.
    EXPECT_TRUE(fuzz::has_white_space_property(space)) << static_cast<std::uint32_t>(space);
  }
  for (const char32_t other : std::initializer_list<char32_t>{0x08, 0x0E, 0x1F, 0x21, 0x84, 0x180E, 0x200B,
                                                              0x2060, 0xFEFF, 0x3001}) {
    EXPECT_FALSE(fuzz::has_white_space_property(other)) << static_cast<std::uint32_t>(other);
  }
}

// Marks are half-open byte ranges: in "\x1b[m$<2>" the dollar sign is byte 3 and the closing
// bracket byte 6, giving {3, 7}. The search makes a single pass, so the "$<2>" left over from
// "$<$<1>2>" is kept as text. The case with a NUL passes its length explicitly, or the view would
// end at that byte.
TEST(PaddingReference, FindsEachWholeMarkFromTheLeft) {
  const struct {
    std::string_view capability;
    std::vector<fuzz::ByteRange> marks;
    std::string_view kept;
  } cases[] = {
      {"\x1b[m$<2>", {{3, 7}}, "\x1b[m"},
      {"$<5.5*/>a$<1>", {{0, 8}, {9, 13}}, "a"},
      {"$<*>$</>$<.>", {{0, 4}, {4, 8}, {8, 12}}, ""},
      {"$<>", {}, "$<>"},              // nothing between the brackets
      {"$<2", {}, "$<2"},              // unfinished
      {"$<2x>", {}, "$<2x>"},          // a byte no mark holds
      {"$$<3>", {{1, 5}}, "$"},        // the search goes on from the '<' of a "$<" that is text
      {"$<$<1>2>", {{2, 6}}, "$<2>"},  // a mark that only forms once the inner one is gone
      {"$<1>$<2>>", {{0, 4}, {4, 8}}, ">"},
      {std::string_view("$<\0>$<1>", 8), {{4, 8}}, std::string_view("$<\0>", 4)},
  };
  for (const auto& c : cases) {
    const std::vector<fuzz::ByteRange> marks = fuzz::padding_marks(c.capability);
    EXPECT_EQ(marks, c.marks) << fuzz::escaped(c.capability);
    EXPECT_EQ(fuzz::without_ranges(c.capability, marks), c.kept) << fuzz::escaped(c.capability);
  }
}

// One plus sign and any number of leading zeros are allowed, so the length of the text says
// nothing about overflow. The limit is the value 18446744073709551615; one more gives nullopt
// rather than wrapping to 0.
TEST(ShardReference, CountsAsTheVariablesSpellThem) {
  const struct {
    std::string_view text;
    std::optional<std::uint64_t> count;
  } cases[] = {
      {"0", 0},
      {"+7", 7},
      {"007", 7},
      {"+00018446744073709551615", 18446744073709551615U},
      {"18446744073709551614", 18446744073709551614U},
      {"18446744073709551616", std::nullopt},
      {"99999999999999999999", std::nullopt},
      {"100000000000000000000", std::nullopt},
      {"", std::nullopt},
      {"+", std::nullopt},
      {"-0", std::nullopt},
      {" 1", std::nullopt},
      {"1 ", std::nullopt},
      {"0x1", std::nullopt},
      {"++1", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(fuzz::reference_count(c.text), c.count) << c.text;
}

// The GILD_ and TEST_ variables are two families that are never mixed: one GILD_ shard variable
// makes the plan look for its partner there, even if the TEST_ pair is complete. The total is
// judged before the index, and the index must be below the total, so 3 of 3 is refused.
TEST(ShardReference, PlansAndTheVariableARefusalNames) {
  using Env = std::vector<std::pair<std::string, std::string>>;
  const struct {
    Env env;
    std::string plan;
  } cases[] = {
      {{}, "unsharded"},
      {{{"GILD_SHARD_STATUS_FILE", "/s"}}, "unsharded"},
      {{{"GILD_TOTAL_SHARDS", "3"}, {"GILD_SHARD_INDEX", "2"}, {"GILD_SHARD_STATUS_FILE", "/s"}},
       "2/3 GILD_SHARD_STATUS_FILE /s"},
      {{{"GILD_TOTAL_SHARDS", "3"}, {"GILD_SHARD_INDEX", "2"}, {"GILD_SHARD_STATUS_FILE", ""}}, "2/3 none"},
      {{{"GILD_TOTAL_SHARDS", "3"}, {"GILD_SHARD_INDEX", "2"}, {"TEST_SHARD_STATUS_FILE", "/t"}}, "2/3 none"},
      {{{"TEST_TOTAL_SHARDS", "18446744073709551615"},
        {"TEST_SHARD_INDEX", "18446744073709551614"},
        {"TEST_SHARD_STATUS_FILE", "/t"}},
       "18446744073709551614/18446744073709551615 TEST_SHARD_STATUS_FILE /t"},
      {{{"GILD_SHARD_INDEX", "0"}, {"TEST_TOTAL_SHARDS", "2"}, {"TEST_SHARD_INDEX", "0"}},
       "refused: GILD_SHARD_INDEX is set"},
      {{{"TEST_TOTAL_SHARDS", "2"}}, "refused: TEST_TOTAL_SHARDS is set"},
      {{{"GILD_TOTAL_SHARDS", "0"}, {"GILD_SHARD_INDEX", "x"}}, "refused: GILD_TOTAL_SHARDS's value"},
      {{{"GILD_TOTAL_SHARDS", "18446744073709551616"}, {"GILD_SHARD_INDEX", "0"}},
       "refused: GILD_TOTAL_SHARDS's value"},
      {{{"GILD_TOTAL_SHARDS", "3"}, {"GILD_SHARD_INDEX", "3"}}, "refused: GILD_SHARD_INDEX's value"},
      {{{"GILD_TOTAL_SHARDS", "3"}, {"GILD_SHARD_INDEX", ""}}, "refused: GILD_SHARD_INDEX's value"},
  };
  for (const auto& c : cases) {
    // The lookup reads the case's own list instead of the process environment, and nullopt keeps
    // an unset variable apart from one set to nothing.
    const fuzz::ReferenceShardPlan plan =
        fuzz::reference_shard_plan([&c](std::string_view name) -> std::optional<std::string> {
          for (const auto& [variable, value] : c.env) {
            if (variable == name) return value;
          }
          return std::nullopt;
        });
    std::string text;
    // A refusal is checked first and then `sharded`, so that index, total and status file are read
    // only from a plan that has them.
    if (!plan.refused_variable.empty()) {
      text = "refused: " + plan.refused_variable + (plan.refused_for_value ? "'s value" : " is set");
    } else if (!plan.sharded) {
      text = "unsharded";
    } else {
      text = std::to_string(plan.index) + "/" + std::to_string(plan.total) + " " +
             (plan.status_file ? plan.status_variable + " " + *plan.status_file : "none");
    }
    EXPECT_EQ(text, c.plan) << c.plan;
  }
}

// Items are dealt out in turn, so 7 items over 3 shards give 3, 2 and 2, and an index at or past
// the size gets none. The huge totals catch sums that wrap: rounding up with (20 + total - 1 - 5)
// / total would wrap to 13 / total, giving 0 where the share is 1.
TEST(ShardReference, ShareSizes) {
  constexpr std::uint64_t largest = 18446744073709551615U;
  const struct {
    std::uint64_t size, index, total, share;
  } cases[] = {
      {0, 0, 1, 0},
      {7, 0, 1, 7},
      {7, 0, 3, 3},
      {7, 1, 3, 2},
      {7, 2, 3, 2},
      {7, 6, 7, 1},
      {7, 7, 9, 0},
      {20, 5, largest, 1},
      {20, 19, largest, 1},
      {20, 20, largest, 0},
      {largest, 0, largest, 1},
      {largest, largest - 1, largest, 1},
      {largest - 1, largest - 1, largest, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(fuzz::share_size(c.size, c.index, c.total), c.share)
        << c.size << " " << c.index << "/" << c.total;
  }
}

}  // namespace
