/*
 * Pins the exact text of the help output at three levels: the packing of words into rows, the
 * block of one option, and the whole help text. The block tests compare complete strings, so a
 * single space more or less fails them; they use the rows that option_row returns, except where a
 * test builds its own to get a shape it needs. The tests of the whole text check its beginning,
 * its end and the order of the options instead of repeating every block. No state is shared
 * between the tests, so their order does not matter.
 */
#include "options/help.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "options/options_table.hpp"

namespace {

using gild::OptionId;
using Rows = std::vector<std::string>;

// The true keeps room for a short name: an option without one starts at column 8, under the long
// names that follow "-h, ". With false, as in the test of the missing short column, long names
// start at column 4.
std::string block(OptionId id) { return gild::help_block(gild::option_row(id), true); }

TEST(PackWords, PacksWordsIntoRowsOfAtMostTheWidth) {
  struct Case {
    std::string line;
    std::size_t width;
    Rows rows;
  };
  // The width is inclusive: "aaaa bbbb cc" has 12 characters, so it stays whole at 12 and loses
  // its last word at 11. A word longer than the width is neither cut nor dropped but gets a row to
  // itself. A blank line gives no rows at all, not one empty row.
  const std::vector<Case> cases = {
      {"", 10, {}},
      {"   \t  ", 10, {}},
      {"one", 10, {"one"}},
      {"  one   two\tthree  ", 20, {"one two three"}},
      {"aaaa bbbb cc", 9, {"aaaa bbbb", "cc"}},
      {"aaaa bbbb cc", 12, {"aaaa bbbb cc"}},
      {"aaaa bbbb cc", 11, {"aaaa bbbb", "cc"}},
      {"a waytoolongword b", 5, {"a", "waytoolongword", "b"}},
      {"waytoolongword", 5, {"waytoolongword"}},
      // Characters count, not bytes: "é" is one.
      {"\xC3\xA9\xC3\xA9\xC3\xA9 \xC3\xA9", 5, {"\xC3\xA9\xC3\xA9\xC3\xA9 \xC3\xA9"}},
      {"\xC3\xA9\xC3\xA9\xC3\xA9 \xC3\xA9", 4, {"\xC3\xA9\xC3\xA9\xC3\xA9", "\xC3\xA9"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(gild::pack_words(c.line, c.width), c.rows) << c.line << "/" << c.width;
}

TEST(HelpBlock, MatchesTheLayoutExamples) {
  struct Case {
    OptionId id;
    std::string text;
  };
  // Descriptions start at column 24, and the head needs at least one space before that. "
  // --logfile PATH" is 22 characters and is padded with two spaces, while "        --shuffle-seed
  // SEED" is 27, so its description starts on the next row. Description rows hold 54 characters:
  // in the colour text the row ending in "run" has 52, and " on" would make it 55.
  const std::vector<Case> cases = {
      // A flag too long for the first column keeps its trailing space.
      {OptionId::IncludeIgnored,
       "        --include-ignored \n"
       "                        Run ignored and not ignored tests"},
      {OptionId::Ignored, "        --ignored       Run only ignored tests"},
      {OptionId::Help, "    -h, --help          Display this message"},
      {OptionId::Logfile, "        --logfile PATH  Write logs to the specified file (deprecated)"},
      {OptionId::NoCapture,
       "        --no-capture    don't capture stdout/stderr of each task, allow\n"
       "                        printing directly"},
      {OptionId::TestThreads,
       "        --test-threads n_threads\n"
       "                        Number of threads used for running tests in parallel"},
      {OptionId::Skip,
       "        --skip FILTER   Skip tests whose names contain FILTER (this flag can\n"
       "                        be used multiple times)"},
      {OptionId::Quiet,
       "    -q, --quiet         Display one character per test instead of one line.\n"
       "                        Alias to --format=terse"},
      // Indentation and inner runs of spaces of a description line disappear.
      {OptionId::Color,
       "        --color auto|always|never\n"
       "                        Configure coloring of output:\n"
       "                        auto = colorize if stdout is a tty and tests are run\n"
       "                        on serially (default);\n"
       "                        always = always colorize output;\n"
       "                        never = never colorize output;"},
      // Exactly 23 characters still fit on the first line.
      {OptionId::Unstable,
       "    -Z unstable-options Enable flags that are only available when unstable\n"
       "                        features are allowed:\n"
       "                        unstable-options = Allow use of experimental features"},
      // 27 characters do not.
      {OptionId::ShuffleSeed,
       "        --shuffle-seed SEED\n"
       "                        Run tests in random order; seed the random number\n"
       "                        generator with SEED"},
  };
  for (const Case& c : cases) EXPECT_EQ(block(c.id), c.text);
}

// Each line of a description is packed by itself. That is why "error." stands alone although the
// next word would have fitted beside it. The row ending in "configured via" is exactly 54
// characters long, the widest that is still kept whole.
TEST(HelpBlock, EmptyDescriptionLinesGiveNoRows) {
  const std::string text = block(OptionId::EnsureTime);
  EXPECT_EQ(text,
            "        --ensure-time   Treat excess of the test execution time limit as\n"
            "                        error.\n"
            "                        Threshold values for this option can be configured via\n"
            "                        `GILD_TEST_TIME_UNIT`, `GILD_TEST_TIME_INTEGRATION`\n"
            "                        and `GILD_TEST_TIME_DOCEXAMPLE` environment variables.\n"
            "                        Expected format of environment variable is\n"
            "                        `VARIABLE=WARN_TIME,CRITICAL_TIME`.\n"
            "                        `CRITICAL_TIME` here means the limit that should not\n"
            "                        be exceeded by test.");
}

TEST(HelpBlock, NoShortColumnWhenNoListedOptionHasAShortName) {
  // A row built by hand, with '\0' for no short name and a description that has an empty line in
  // the middle and a newline at its end. Neither may leave an empty row, and the result has no
  // newline after "all".
  const gild::OptionRow row{OptionId::List,        '\0', "list", gild::ArgumentKind::None, "",
                            "  List\n\n  all  \n", true};
  EXPECT_EQ(gild::help_block(row, false), "    --list              List\n                        all");
  // The opposite shape, a short name and no long one: the value follows the short name directly,
  // without a comma or a gap for the long name. The description still starts at column 24, since
  // dropping the short column moves the heads and not the text.
  const gild::OptionRow valued{OptionId::Skip, 's', "", gild::ArgumentKind::Single, "X", "Words", true};
  EXPECT_EQ(gild::help_block(valued, false), "    -s X                Words");
}

TEST(HelpText, FramesTheOptionListing) {
  const std::string text = gild::help_text("./suite");
  EXPECT_TRUE(
      text.starts_with("Usage: ./suite [OPTIONS] [FILTERS...]\n"
                       "\n"
                       "Options:\n"
                       "        --include-ignored \n"
                       "                        Run ignored and not ignored tests\n"
                       "        --ignored       Run only ignored tests\n"));
  // The first newline ends the last row of the listing, so the other two make two empty lines
  // before the paragraph on filters.
  EXPECT_NE(text.find("                        generator with SEED\n"
                      "\n"
                      "\n"
                      "The FILTER string is tested against"),
            std::string::npos);
  // Matching at the very end also fixes the final newline: exactly one, with nothing after it.
  EXPECT_TRUE(
      text.ends_with("Logging is not captured by default.\n"
                     "\n"
                     "Test Attributes:\n"
                     "\n"
                     "    `test`        - Marks a function to be run as a test. The function takes no\n"
                     "                    arguments.\n"
                     "    `bench`       - Marks a function to be run as a benchmark. The function\n"
                     "                    takes one argument, the benchmark timer.\n"
                     "    `should_fail` - Marks a test that passes only if it fails. An optional text\n"
                     "                    must then be part of the failure message.\n"
                     "    `ignore`      - Marks a test that normal runs skip. Run it with --ignored or\n"
                     "                    --include-ignored.\n"));
}

TEST(HelpText, ListsEveryOptionOfTheTableButTheHiddenOne) {
  const std::string text = gild::help_text("x");
  std::size_t previous = 0;
  // Looks for each head in the whole text, prose included, so a hidden option must not be
  // mentioned in that form anywhere. For the listed ones the first match counts, and its position
  // must grow from row to row. Starting from 0 works because the usage line comes before the first
  // option.
  for (const gild::OptionRow& row : gild::option_table()) {
    // The space at the end keeps a name from matching a longer one that begins with it. The
    // explicit std::string is needed because adding a char to a bare literal would move the
    // pointer instead of appending.
    const std::string head = row.long_name.empty() ? std::string("    -") + row.short_name + " "
                                                   : "--" + std::string(row.long_name) + " ";
    const std::size_t found = text.find(head);
    if (!row.listed) {
      EXPECT_EQ(found, std::string::npos) << head;
      continue;
    }
    // Has to stop the test here: npos is the largest value, so storing it in previous would make
    // each later option look out of order.
    ASSERT_NE(found, std::string::npos) << head;
    EXPECT_GT(found, previous) << head << " is out of table order";
    previous = found;
  }
}

}  // namespace
