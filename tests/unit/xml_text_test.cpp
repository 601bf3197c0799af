/*
 * Checks how test output and names are turned into XML text for a report. Table tests pin the
 * exact bytes for CDATA content and attribute values, and two round-trip tests pass the result to
 * the reader from the fuzz checks to show that a parser gets the same text back. Characters that
 * XML cannot hold come out as U+FFFD in both forms. The last test covers how a test's kind and
 * name are split into the class name and short name.
 */
#include "report/xml_text.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "fuzz/checks/xml_check.hpp"

namespace {

using namespace std::string_view_literals;

struct TextCase {
  std::string_view input;
  std::string_view expected;
};

constexpr std::string_view fffd = "\xEF\xBF\xBD";

// A line feed closes the open section, stands outside it as a reference, and a new section opens
// for what follows. Consecutive breaks share one gap, so "a\n\nb" has no empty section in the
// middle. The result still starts and ends with a section, which is why "\n" alone gives two empty
// ones.
TEST(ToCdata, LineFeedsBecomeReferencesBetweenSections) {
  const TextCase cases[] = {
      {"the line\n", "<![CDATA[the line]]>&#xA;<![CDATA[]]>"},
      {"first\nsecond\n", "<![CDATA[first]]>&#xA;<![CDATA[second]]>&#xA;<![CDATA[]]>"},
      {"a\n\nb", "<![CDATA[a]]>&#xA;&#xA;<![CDATA[b]]>"},
      {"a\n\n\nb", "<![CDATA[a]]>&#xA;&#xA;&#xA;<![CDATA[b]]>"},
      {"\nx", "<![CDATA[]]>&#xA;<![CDATA[x]]>"},
      {"\n", "<![CDATA[]]>&#xA;<![CDATA[]]>"},
      {"\n\n", "<![CDATA[]]>&#xA;&#xA;<![CDATA[]]>"},
      {"no line feed", "<![CDATA[no line feed]]>"},
      {"", "<![CDATA[]]>"},
  };
  for (const TextCase& c : cases) EXPECT_EQ(gild::to_cdata(c.input), c.expected) << c.input;
}

// "]]>" would end the section early, so it is cut after "]]": "x]]>y" becomes one section holding
// "x]]" and another holding ">y". "<?" is cut between its two characters in the same way.
TEST(ToCdata, SectionEndAndProcessingInstructionStartAreSplit) {
  const TextCase cases[] = {
      {"x]]>y", "<![CDATA[x]]]]><![CDATA[>y]]>"},
      {"]]>", "<![CDATA[]]]]><![CDATA[>]]>"},
      {"]]>\n", "<![CDATA[]]]]><![CDATA[>]]>&#xA;<![CDATA[]]>"},
      {"<?xml?>", "<![CDATA[<]]><![CDATA[?xml?>]]>"},
      {"]]]>>", "<![CDATA[]]]]]><![CDATA[>>]]>"},
      {"quote \" backslash \\ ]]> <?x", "<![CDATA[quote \" backslash \\ ]]]]><![CDATA[> <]]><![CDATA[?x]]>"},
      // Text that looks like an empty section is not itself removed.
      {"<![CDATA[]]>", "<![CDATA[<![CDATA[]]]]><![CDATA[>]]>"},
  };
  for (const TextCase& c : cases) EXPECT_EQ(gild::to_cdata(c.input), c.expected) << c.input;
}

// An XML parser turns a literal carriage return, alone or before a line feed, into a line feed.
// Only a reference brings it through, so "\r\n" needs two references in a row.
TEST(ToCdata, CarriageReturnsAreReferencesLikeLineFeeds) {
  const TextCase cases[] = {
      {"a\r\nb", "<![CDATA[a]]>&#xD;&#xA;<![CDATA[b]]>"},
      {"line\r\n", "<![CDATA[line]]>&#xD;&#xA;<![CDATA[]]>"},
      {"\r", "<![CDATA[]]>&#xD;<![CDATA[]]>"},
      {"a\rb", "<![CDATA[a]]>&#xD;<![CDATA[b]]>"},
      {"\r\n\r\nx", "<![CDATA[]]>&#xD;&#xA;&#xD;&#xA;<![CDATA[x]]>"},
      {"a\n\rb\r", "<![CDATA[a]]>&#xA;&#xD;<![CDATA[b]]>&#xD;<![CDATA[]]>"},
      {"]]>\r<?", "<![CDATA[]]]]><![CDATA[>]]>&#xD;<![CDATA[<]]><![CDATA[?]]>"},
  };
  for (const TextCase& c : cases) EXPECT_EQ(gild::to_cdata(c.input), c.expected) << c.input;
}

// The output's own "<![CDATA[" right before a line break is text like any
// other: nothing of it, or of the sections around it, goes missing.
TEST(ToCdata, SectionStartInTheOutputBeforeALineBreakIsKept) {
  const TextCase cases[] = {
      {"<![CDATA[\n", "<![CDATA[<![CDATA[]]>&#xA;<![CDATA[]]>"},
      {"x<![CDATA[\ny", "<![CDATA[x<![CDATA[]]>&#xA;<![CDATA[y]]>"},
      {"<![CDATA[\r\n", "<![CDATA[<![CDATA[]]>&#xD;&#xA;<![CDATA[]]>"},
      {"a\n<![CDATA[\n\nb", "<![CDATA[a]]>&#xA;<![CDATA[<![CDATA[]]>&#xA;&#xA;<![CDATA[b]]>"},
      {"<![CDATA[]]>\n", "<![CDATA[<![CDATA[]]]]><![CDATA[>]]>&#xA;<![CDATA[]]>"},
  };
  for (const TextCase& c : cases) EXPECT_EQ(gild::to_cdata(c.input), c.expected) << c.input;
}

TEST(ToCdata, ReadsBackAsTheOutput) {
  const std::string r(fffd);
  const struct {
    // `output` is the raw text that goes in; `read_back` differs from it only where XML cannot
    // hold the input. In the last row the bell, the stray FF and the three bytes of U+FFFE become
    // one mark each.
    std::string_view output;
    std::string read_back;
  } cases[] = {
      {"first\nsecond\n"sv, "first\nsecond\n"},
      {"a\r\nb\r\n\r\n"sv, "a\r\nb\r\n\r\n"},
      {"\r\r\n\n"sv, "\r\r\n\n"},
      {"<![CDATA[\n<![CDATA[\r"sv, "<![CDATA[\n<![CDATA[\r"},
      {"]]>]]]>>\n<?x?><![CDATA[]]>"sv, "]]>]]]>>\n<?x?><![CDATA[]]>"},
      {"ab]]\n>"sv, "ab]]\n>"},
      {"tab\tend"sv, "tab\tend"},
      {"bell\x07 bad\xFF\xEF\xBF\xBE\r\n"sv, "bell" + r + " bad" + r + r + "\r\n"},
  };
  for (const auto& c : cases) {
    const std::string cdata = gild::to_cdata(c.output);
    const fuzz::XmlRead read = fuzz::read_cdata_content(cdata);
    // An empty error shows that the reader accepted the markup, so the text comparison below is
    // about content.
    EXPECT_EQ(read.error, "") << cdata;
    EXPECT_EQ(read.text, c.read_back) << cdata;
  }
}

TEST(XmlAttributeText, ReadsBackAsTheValue) {
  // Every value here is well-formed and free of forbidden characters, so it must come back
  // unchanged. Literal tabs and line breaks in an attribute would be read as spaces, which is what
  // the blank-only value guards against.
  const std::string_view values[] = {
      "weird \"name\" <&>\tend", "a\r\nb\r", " \t\n\r ", "&amp;&#xA;", "'apostrophe' > gt",
  };
  for (const std::string_view value : values) {
    const std::string attribute = gild::xml_attribute_text(value);
    const fuzz::XmlRead read = fuzz::read_xml_attribute(attribute);
    EXPECT_EQ(read.error, "") << attribute;
    EXPECT_EQ(read.text, value) << attribute;
  }
}

// Three sorts of input are replaced: ill-formed UTF-8, control characters other than tab and line
// breaks, and U+FFFE and U+FFFF. For an escape sequence only the ESC byte is replaced, and "[31m"
// stays as plain text.
TEST(ToCdata, TextXmlCannotCarryBecomesReplacementCharacters) {
  const std::string r(fffd);
  const struct {
    std::string_view input;
    std::string expected;
  } cases[] = {
      {"f\xFFo\n"sv, "<![CDATA[f" + r + "o]]>&#xA;<![CDATA[]]>"},
      {"a\x01"
       "b\x1B[31m"sv,
       "<![CDATA[a" + r + "b" + r + "[31m]]>"},
      {"nul\x00"sv, "<![CDATA[nul" + r + "]]>"},
      {"\x0B\x0C"sv, "<![CDATA[" + r + r + "]]>"},
      {"\xEF\xBF\xBE\xEF\xBF\xBF"sv, "<![CDATA[" + r + r + "]]>"},
      // Tab is allowed; so are DEL and U+FFFD itself.
      {"t\tc\x7F\xEF\xBF\xBD"sv, "<![CDATA[t\tc\x7F\xEF\xBF\xBD]]>"},
      {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"sv, "<![CDATA[\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80]]>"},
  };
  for (const auto& c : cases) EXPECT_EQ(gild::to_cdata(c.input), c.expected) << c.input;
}

// The double quote is escaped but the apostrophe is not, so the result belongs between double
// quotes. Existing references get no special treatment: the ampersand of "&amp;" is escaped again,
// giving "&amp;amp;", so that it reads back as typed.
TEST(XmlAttributeText, MarkupAndBlanksOtherThanSpaceBecomeReferences) {
  const std::string r(fffd);
  const struct {
    std::string_view input;
    std::string expected;
  } cases[] = {
      {"golden_setup"sv, "golden_setup"},
      {"weird \"name\" <&>\tend"sv, "weird &quot;name&quot; &lt;&amp;>&#x9;end"},
      {"two\nlines\n"sv, "two&#xA;lines&#xA;"},
      {"crlf\r\nend\r"sv, "crlf&#xD;&#xA;end&#xD;"},
      {"\t\t"sv, "&#x9;&#x9;"},
      {"&amp;"sv, "&amp;amp;"},
      {"'apostrophe' > gt"sv, "'apostrophe' > gt"},
      {"bell\x07"sv, "bell" + r},
      {"bad \xFF byte"sv, "bad " + r + " byte"},
      {"\xC3\xA9t\xC3\xA9"sv, "\xC3\xA9t\xC3\xA9"},
      {""sv, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(gild::xml_attribute_text(c.input), c.expected) << c.input;
}

struct NamesCase {
  gild::TestKind kind;
  std::string_view name;
  std::string_view classname;
  std::string_view short_name;
};

// A unit name is split at the last "::" found when scanning from the left without overlap. A
// search from the right would divide "a:::b" into "a:" and "b" instead. Documentation examples
// split at " - " only when it occurs once; with none or two, the whole name stays and the class is
// "doc". Integration and unknown tests are never split.
TEST(JunitNames, ByKind) {
  using gild::TestKind;
  const NamesCase cases[] = {
      {TestKind::Integration, "golden_setup", "integration", "golden_setup"},
      {TestKind::Integration, "a::b - c", "integration", "a::b - c"},
      {TestKind::Unit, "pass_quiet", "unit", "pass_quiet"},
      {TestKind::Unit, "unit::nested::name", "unit::nested", "name"},
      {TestKind::Unit, "a::b", "a", "b"},
      // Split from the left at every "::": "a:::b" is "a" and ":b".
      {TestKind::Unit, "a:::b", "a", ":b"},
      {TestKind::Unit, "a::::b", "a::", "b"},
      {TestKind::Unit, "a::", "a", ""},
      {TestKind::Unit, "::b", "", "b"},
      {TestKind::Unit, "a:b", "unit", "a:b"},
      {TestKind::DocExample, "doc - adds two (line 3)", "doc", "adds two (line 3)"},
      {TestKind::DocExample, "src/lib.rs - add (line 3)", "src/lib.rs", "add (line 3)"},
      // White space around the parts goes, tab and no-break space included.
      {TestKind::DocExample, "  a\t -  b\xC2\xA0", "a", "b"},
      {TestKind::DocExample, "no separator", "doc", "no separator"},
      {TestKind::DocExample, "a - b - c", "doc", "a - b - c"},
      {TestKind::DocExample, "a-b", "doc", "a-b"},
      {TestKind::Unknown, "kind_unknown", "unknown", "kind_unknown"},
      {TestKind::Unknown, "x::y", "unknown", "x::y"},
  };
  for (const NamesCase& c : cases) {
    // A new entry for each row, with just the name and kind set, keeps one row from affecting the
    // next.
    gild::TestEntry entry;
    entry.name = c.name;
    entry.test_kind = c.kind;
    const gild::JunitNames names = gild::junit_names(entry);
    EXPECT_EQ(names.classname, c.classname) << c.name;
    EXPECT_EQ(names.name, c.short_name) << c.name;
  }
}

}  // namespace
