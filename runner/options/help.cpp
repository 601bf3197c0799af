/*
 * Builds the whole help as one string and leaves printing to the caller. help_text joins the usage
 * line, a help_block for each listed row of the option table, fixed closing paragraphs and the
 * attribute table. Option blocks and attribute rows share one path for their descriptions:
 * description_rows splits at newlines and packs each line with pack_words, then append_rows
 * indents the continuation rows. Widths are counted in characters, not bytes, wherever option text
 * is measured.
 */
#include "options/help.hpp"

#include <algorithm>
#include <array>

#include "gild/text.hpp"

namespace gild {
namespace {

// Descriptions start after 24 characters and take up to 54, so an option block is at most 78
// characters wide unless a single word is longer.
constexpr std::size_t description_column = 24;
constexpr std::size_t description_width = 54;
constexpr std::size_t attribute_line_width = 80;

constexpr std::string_view closing_paragraphs =
    "The FILTER string is tested against the name of all tests, and only those\n"
    "tests whose names contain the filter are run. Multiple filter strings may\n"
    "be passed, which will run all tests matching any of the filters.\n"
    "\n"
    "By default, all tests are run in parallel. This can be altered with the\n"
    "--test-threads flag when running tests (set it to 1).\n"
    "\n"
    "By default, the tests are run in alphabetical order. Use --shuffle to run\n"
    "the tests in random order. Pass the generated \"shuffle seed\" to\n"
    "--shuffle-seed to run the tests in the same order again. Note that\n"
    "--shuffle and --shuffle-seed do not affect whether the tests are run in\n"
    "parallel.\n"
    "\n"
    "All tests have their standard output and standard error captured by default.\n"
    "This can be overridden with the --no-capture flag to a value other than \"0\".\n"
    "Logging is not captured by default.\n";

// The four markings of a suite's table rows, named as in gild/entry.hpp.
struct Attribute {
  std::string_view name;
  std::string_view explanation;
};
constexpr std::array<Attribute, 4> attributes{{
    {"test", "Marks a function to be run as a test. The function takes no arguments."},
    {"bench",
     "Marks a function to be run as a benchmark. The function takes one argument, the benchmark timer."},
    {"should_fail",
     "Marks a test that passes only if it fails. An optional text must then be part of the failure message."},
    {"ignore", "Marks a test that normal runs skip. Run it with --ignored or --include-ignored."},
}};

constexpr std::string_view blank = " \t\n\v\f\r";

std::string_view trim(std::string_view text) {
  const std::size_t first = text.find_first_not_of(blank);
  // Text of blanks alone must end here: substr throws when its start is npos.
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(blank) - first + 1);
}

// Each line of `text` packed on its own; lines without words give no rows.
std::vector<std::string> description_rows(std::string_view text, std::size_t width) {
  std::vector<std::string> rows;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    // Without a newline `end` is npos and substr takes all that is left. Packing drops leading
    // blanks, so indentation inside a description does not reach the help.
    for (std::string& row : pack_words(text.substr(0, end), width)) rows.push_back(std::move(row));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return rows;
}

// The first row continues the current line, so the caller must already have padded `out` to
// `indent`. Later rows bring their own newline and indent, and the last row gets no newline.
void append_rows(std::string& out, const std::vector<std::string>& rows, std::size_t indent) {
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (i > 0) out.append("\n").append(indent, ' ');
    out += rows[i];
  }
}

std::string attributes_text() {
  std::size_t name_width = 0;
  // The 2 is for the backquotes. The longest name, should_fail, gives 11 + 2 = 13, so explanations
  // start at column 4 + 13 + 3 = 20 and have 60 characters per row.
  for (const Attribute& attribute : attributes) name_width = std::max(name_width, attribute.name.size() + 2);
  const std::size_t column = 4 + name_width + 3;
  std::string out;
  for (const Attribute& attribute : attributes) {
    // Appended, not `"`" + name`: g++ 12 -O3 warns of a false overlap there.
    std::string quoted = "`";
    quoted += attribute.name;
    quoted += '`';
    quoted.resize(name_width, ' ');
    out += "    " + quoted + " - ";
    append_rows(out, description_rows(attribute.explanation, attribute_line_width - column), column);
    out += "\n";
  }
  return out;
}

}  // namespace

// Fills each row greedily. With width 5, "ab cd ef" gives "ab cd" (2 + 1 + 2 = 5 fits) and then
// "ef", since 5 + 1 + 2 = 8 does not.
std::vector<std::string> pack_words(std::string_view line, std::size_t width) {
  std::vector<std::string> rows;
  std::string row;
  std::size_t row_length = 0;
  for (std::size_t pos = line.find_first_not_of(blank); pos != std::string_view::npos;) {
    const std::size_t end = line.find_first_of(blank, pos);
    const std::string_view word = line.substr(pos, end == std::string_view::npos ? end : end - pos);
    const std::size_t length = detail::utf8_character_count(word);
    // The test for an empty row keeps a word longer than `width` from pushing an empty row ahead
    // of itself.
    if (!row.empty() && row_length + 1 + length > width) {
      rows.push_back(std::move(row));
      // A moved-from string has no specified content, so it must be cleared before the next word
      // is added.
      row.clear();
      row_length = 0;
    }
    if (!row.empty()) {
      row += ' ';
      ++row_length;
    }
    row += word;
    row_length += length;
    pos = end == std::string_view::npos ? end : line.find_first_not_of(blank, end);
  }
  if (!row.empty()) rows.push_back(std::move(row));
  return rows;
}

std::string help_block(const OptionRow& option, bool indent_short_column) {
  std::string out = "    ";
  if (option.short_name != '\0') {
    out += '-';
    out += option.short_name;
    // A row with only a short name has no comma: "    -Z unstable-options" is 23 characters, which
    // leaves one space before the description.
    out += option.long_name.empty() ? " " : ", ";
  } else if (indent_short_column) {
    out += "    ";
  }
  if (!option.long_name.empty()) out.append("--").append(option.long_name).append(" ");
  if (option.argument != ArgumentKind::None) out += option.hint;

  const std::size_t head_length = detail::utf8_character_count(out);
  // "    -h, --help " is 15 characters and gets 9 spaces. A head of 24 or more keeps its own line,
  // and the description starts on the next one.
  if (head_length < description_column) {
    out.append(description_column - head_length, ' ');
  } else {
    out.append("\n").append(description_column, ' ');
  }
  append_rows(out, description_rows(trim(option.description), description_width), description_column);
  return out;
}

std::string help_text(std::string_view program_name) {
  bool any_short_name = false;
  // This needs a pass of its own, because the first block's layout already depends on whether a
  // later listed row has a short name.
  for (const OptionRow& option : option_table()) any_short_name |= option.listed && option.short_name != '\0';

  std::string out = "Usage: " + std::string(program_name) + " [OPTIONS] [FILTERS...]\n\nOptions:\n";
  bool first = true;
  for (const OptionRow& option : option_table()) {
    if (!option.listed) continue;
    if (!first) out += "\n";
    first = false;
    out += help_block(option, any_short_name);
  }
  out += "\n\n\n";
  out += closing_paragraphs;
  out += "\nTest Attributes:\n\n";
  out += attributes_text();
  return out;
}

}  // namespace gild
