/*
 * Tests the snapshot of environment variables that a run works from, the table that lists those
 * variables, and the documentation each row points to. Most snapshot tests feed
 * EnvironmentSnapshot::take a lookup over a map, so they leave the real environment alone; the
 * start-environment test changes the process environment and depends on the order of its steps.
 * The table tests compare the rows with the named constants, with the options' fallbacks and with
 * sections cut out of the Markdown pages by a small parser defined here.
 */
#include "options/environment.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gild/file_io.hpp"
#include "gild/start_environment.hpp"
#include "options/options_table.hpp"
#include "options/variables.hpp"

namespace {

using gild::EnvironmentSnapshot;
using Values = std::map<std::string, std::string>;

// The returned function refers to `values` and hands out pointers into its strings, so the map
// must outlive it. An absent name gives nullptr, while a variable set to nothing gives an empty
// string; the snapshot has to keep the two apart.
EnvironmentSnapshot::RawLookup reader(const Values& values) {
  return [&values](const char* name) -> const char* {
    const auto found = values.find(name);
    return found == values.end() ? nullptr : found->second.c_str();
  };
}

TEST(EnvironmentSnapshot, HoldsWhatWasSetWhenItWasTaken) {
  Values values{{"GILD_NOCAPTURE", "1"}, {"TESTBRIDGE_TEST_ONLY", "caf\xC3\xA9"}, {"GILD_SHUFFLE", ""}};
  const auto snapshot = EnvironmentSnapshot::take(reader(values));
  ASSERT_TRUE(snapshot);
  // The lookup still refers to this map, so it would show the change; getting "1" afterwards
  // proves that the snapshot kept a copy of its own.
  values["GILD_NOCAPTURE"] = "changed later";
  values["GILD_TEST_THREADS"] = "3";
  EXPECT_EQ(snapshot->value("GILD_NOCAPTURE"), "1");
  EXPECT_EQ(snapshot->value("TESTBRIDGE_TEST_ONLY"), "caf\xC3\xA9");
  EXPECT_EQ(snapshot->value("GILD_SHUFFLE"), "");
  EXPECT_EQ(snapshot->value("GILD_TEST_THREADS"), std::nullopt);
  EXPECT_EQ(snapshot->lookup()("GILD_NOCAPTURE"), "1");
}

TEST(EnvironmentSnapshot, AValueThatIsNotUtf8IsAnErrorNamingItsVariable) {
  // Each row breaks UTF-8 in another way: a byte that occurs in no sequence, a lead byte followed
  // by `.` instead of a continuation, a continuation byte without a lead, and a surrogate. The
  // third row also has a bad TERM, which must not be the name reported, because a bad TERM merely
  // counts as unset.
  const struct {
    Values values;
    std::string_view named;
  } rows[] = {
      {{{"TESTBRIDGE_TEST_ONLY", "\xFF"}}, "TESTBRIDGE_TEST_ONLY"},
      {{{"GILD_JUNIT_FILE", "report\xC3.xml"}}, "GILD_JUNIT_FILE"},
      {{{"GILD_TOTAL_SHARDS", "2\x80"}, {"TERM", "\xFE"}}, "GILD_TOTAL_SHARDS"},
      {{{"TEST_SHARD_INDEX", "\xED\xA0\x80"}}, "TEST_SHARD_INDEX"},  // an encoded surrogate
  };
  for (const auto& row : rows) {
    const auto snapshot = EnvironmentSnapshot::take(reader(row.values));
    ASSERT_FALSE(snapshot) << row.named;
    EXPECT_EQ(snapshot.error().name, row.named);
    EXPECT_EQ(gild::non_utf8_variable_message(snapshot.error().name),
              "the value of " + std::string(row.named) + " is not valid UTF-8");
  }
}

// The command line's fallbacks and the switches of how a case runs: such a
// value is as if the variable were unset.
TEST(EnvironmentSnapshot, AValueThatIsNotUtf8CountsAsUnsetWhereItsRowSaysSo) {
  const std::string_view absent[] = {
      "GILD_ALLOW_UNSTABLE",
      "GILD_NOCAPTURE",
      "GILD_SHUFFLE",
      "GILD_SHUFFLE_SEED",
      "GILD_TEST_TIME_UNIT",
      "GILD_TEST_TIME_INTEGRATION",
      "GILD_TEST_TIME_DOCEXAMPLE",
      "GILD_TEST_THREADS",
      "GILD_MIN_STACK",
      "GILD_BACKTRACE",
      "GILD_SLOWEST",
      "TERM",
      "NO_COLOR",
  };
  for (const gild::VariableRow& row : gild::variable_table()) {
    const bool counts_as_absent =
        std::find(std::begin(absent), std::end(absent), row.name) != std::end(absent);
    // Compared for every row and in both directions, so a row that changes its treatment of bad
    // bytes fails here until the list above agrees.
    EXPECT_EQ(row.not_utf8 == gild::NotUtf8::CountsAsAbsent, counts_as_absent) << row.name;
    if (!counts_as_absent) continue;
    // The second entry adds another ignored value to each row. When the row is GILD_NOCAPTURE
    // itself, the map keeps the first of the two equal keys, and that value is not UTF-8 either.
    const Values values{{std::string(row.name), "xterm\xED\xA0\x80"}, {"GILD_NOCAPTURE", "\xFF"}};
    const auto snapshot = EnvironmentSnapshot::take(reader(values));
    ASSERT_TRUE(snapshot) << row.name;
    EXPECT_EQ(snapshot->value(row.name), std::nullopt) << row.name;
  }
}

// Both values would be invalid if anyone looked at them, so a successful snapshot shows that their
// bytes were not checked.
TEST(EnvironmentSnapshot, VariablesOutsideTheListAreNeverRead) {
  Values values{{"HOME", "\xFF"}, {"GILD_UNKNOWN", "\xFF"}};
  EXPECT_TRUE(EnvironmentSnapshot::take(reader(values)));
}

TEST(EnvironmentSnapshotDeathTest, LookingUpAnUnlistedVariableFailsTheRun) {
  const Values none;
  const auto snapshot = EnvironmentSnapshot::take(reader(none));
  ASSERT_TRUE(snapshot);
  // The lookup ends the process, so GoogleTest runs it in a child and matches both the exit code
  // and the text on standard error.
  EXPECT_EXIT((void)snapshot->value("GILD_NOT_LISTED"), testing::ExitedWithCode(101),
              "the runner reads GILD_NOT_LISTED, which is missing from its list of variables");
}

// Keeps the table's order and any repeated name, which the test for duplicates relies on.
std::vector<std::string_view> table_names() {
  std::vector<std::string_view> names;
  for (const gild::VariableRow& row : gild::variable_table()) names.push_back(row.name);
  return names;
}

// Code inside cases reads the environment as the run started: a case's
// setenv() changes nothing it sees, and reading races with nobody. Before any
// run the value is read as it is now. One test, since the order matters: the
// process's first snapshot ends the "before any run" state.
TEST(StartEnvironment, LiveBeforeTheFirstRunThenAsTheRunStarted) {
  ::setenv("GILD_TEST_START_A", "before", 1);
  ::unsetenv("GILD_TEST_START_B");
  EXPECT_EQ(gild::detail::start_environment_value("GILD_TEST_START_A"), "before");
  ::setenv("GILD_TEST_START_A", "still live", 1);
  EXPECT_EQ(gild::detail::start_environment_value("GILD_TEST_START_A"), "still live");
  EXPECT_EQ(gild::detail::start_environment_value("GILD_TEST_START_B"), std::nullopt);
  EXPECT_EQ(gild::detail::start_environment_value("GILD_TEST_START"),
            std::nullopt);  // a prefix is not a name

  ::setenv("GILD_MIN_STACK", "65536", 1);  // any of the runner's variables
  // This call ends the live state: from here on start_environment_value answers from the copy made
  // now, in which A is "still live" and B is unset.
  const auto snapshot = EnvironmentSnapshot::take_from_process();
  ASSERT_TRUE(snapshot.has_value());
  EXPECT_EQ(snapshot->value("GILD_MIN_STACK"), "65536");

  ::setenv("GILD_TEST_START_A", "changed by a case", 1);
  ::setenv("GILD_TEST_START_B", "set by a case", 1);
  EXPECT_EQ(gild::detail::start_environment_value("GILD_TEST_START_A"), "still live");
  EXPECT_EQ(gild::detail::start_environment_value("GILD_TEST_START_B"), std::nullopt);
  // What children inherit is that copy too.
  const std::vector<std::string> entries = gild::detail::start_environment();
  // Entries have the form NAME=value, so the whole string is compared here, and the search for B
  // below goes by the prefix up to the equals sign.
  EXPECT_NE(std::find(entries.begin(), entries.end(), "GILD_TEST_START_A=still live"), entries.end());
  EXPECT_EQ(std::find_if(entries.begin(), entries.end(),
                         [](const std::string& entry) { return entry.starts_with("GILD_TEST_START_B="); }),
            entries.end());

  // The next run starts from the environment as it is then; entries held
  // from this one stay as they were.
  const std::shared_ptr<const std::vector<std::string>> held = gild::detail::start_environment_entries();
  EXPECT_EQ(*held, entries);
  // A second snapshot replaces the current copy. The shared pointer taken before keeps the earlier
  // entries alive and unchanged for whoever still holds them.
  ASSERT_TRUE(EnvironmentSnapshot::take_from_process().has_value());
  EXPECT_EQ(*held, entries);
  EXPECT_NE(*gild::detail::start_environment_entries(), entries);
  EXPECT_EQ(gild::detail::start_environment_value("GILD_TEST_START_A"), "changed by a case");
  EXPECT_EQ(gild::detail::start_environment_value("GILD_TEST_START_B"), "set by a case");
  const std::vector<std::string> next = gild::detail::start_environment();
  EXPECT_NE(std::find(next.begin(), next.end(), "GILD_TEST_START_B=set by a case"), next.end());
  ::unsetenv("GILD_TEST_START_A");
  ::unsetenv("GILD_TEST_START_B");
  ::unsetenv("GILD_MIN_STACK");
}

TEST(VariableTable, ListsEveryVariableTheRunnerNamesOnce) {
  const std::string_view named[] = {
      gild::unstable_gate_variable,
      gild::no_capture_variable,
      gild::shuffle_variable,
      gild::shuffle_seed_variable,
      gild::unit_time_variable,
      gild::integration_time_variable,
      gild::doc_example_time_variable,
      gild::min_stack_variable,
      gild::backtrace_variable,
      gild::terminal_variable,
      gild::thread_count_variable,
      gild::junit_file_variable,
      gild::xml_output_variable,
      gild::warnings_file_variable,
      gild::test_filter_variable,
      gild::premature_exit_variable,
      gild::gild_shard_variables.total,
      gild::gild_shard_variables.index,
      gild::gild_shard_variables.status_file,
      gild::bazel_shard_variables.total,
      gild::bazel_shard_variables.index,
      gild::bazel_shard_variables.status_file,
      gild::isolation_variable,
      gild::case_timeout_variable,
      gild::isolated_case_variable,
      gild::tags_variable,
      gild::slowest_variable,
      gild::no_color_variable,
      gild::rerun_failed_variable,
      gild::json_file_variable,
      gild::annotations_variable,
      gild::repeat_variable,
  };
  std::vector<std::string_view> listed = table_names();
  for (const std::string_view name : named) {
    EXPECT_NE(std::find(listed.begin(), listed.end(), name), listed.end()) << name;
  }
  // With each name above found in the table, equal sizes rule out extra rows as long as no name
  // occurs twice on either side. A new variable therefore needs both its row and an entry in this
  // list.
  EXPECT_EQ(listed.size(), std::size(named));
  // adjacent_find sees only neighbours, so equal names must first be brought together by sorting.
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(std::adjacent_find(listed.begin(), listed.end()), listed.end()) << "a name twice";
}

// An option's fallback is a variable of the table, read like the others.
TEST(VariableTable, EveryOptionsFallbackIsInTheTable) {
  const std::vector<std::string_view> listed = table_names();
  std::size_t fallbacks = 0;
  for (const gild::OptionRow& row : gild::option_table()) {
    if (row.environment.empty()) continue;
    ++fallbacks;
    EXPECT_NE(std::find(listed.begin(), listed.end(), row.environment), listed.end())
        << gild::option_display_name(row);
  }
  // Without this the test would pass having checked nothing if no option had a fallback.
  EXPECT_GT(fallbacks, 0U);
}

// The anchor a link to a Markdown heading uses: lower case, spaces as `-`,
// punctuation other than `-` and `_` left out.
std::string heading_anchor(std::string_view heading) {
  std::string anchor;
  // For example "Inner, `part`" becomes "inner-part": the comma and the backquotes vanish and the
  // space turns into `-`. Bytes outside ASCII fall through all branches and are left out as well.
  for (const char c : heading) {
    if (c >= 'A' && c <= 'Z') {
      anchor += static_cast<char>(c - 'A' + 'a');
    } else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_') {
      anchor += c;
    } else if (c == ' ') {
      anchor += '-';
    }
  }
  return anchor;
}

// The text under the heading of `page` whose anchor is `anchor`, up to the
// next heading of its level or a higher one; empty when no heading has that
// anchor. Lines inside fenced code are never headings.
std::string_view markdown_section(std::string_view page, std::string_view anchor) {
  std::size_t start = std::string_view::npos;
  std::size_t level = 0;
  bool in_code = false;
  for (std::size_t at = 0; at < page.size();) {
    // A last line without a newline makes find return npos, which is cut to the page's size; `at`
    // then moves one past the end and the loop stops.
    const std::size_t line_end = std::min(page.find('\n', at), page.size());
    const std::string_view line = page.substr(at, line_end - at);
    if (line.starts_with("```")) in_code = !in_code;
    // The count of leading hashes. A line made up of hashes alone gives npos, cut to the line's
    // length, and the next test rejects it because no space can follow. A fence line that opens
    // code already counts as inside it.
    const std::size_t hashes = in_code ? 0 : std::min(line.find_first_not_of('#'), line.size());
    if (hashes > 0 && hashes < line.size() && line[hashes] == ' ') {
      // A deeper heading stays part of the section: under "## First one" (level 2), "### Inner"
      // has 3 hashes and is kept, while "## Second" has 2 and ends the text just before itself.
      // Once a section has started, later headings with the same anchor are not considered, so the
      // first match wins.
      if (start != std::string_view::npos && hashes <= level) return page.substr(start, at - start);
      if (start == std::string_view::npos && heading_anchor(line.substr(hashes + 1)) == anchor) {
        start = at;
        level = hashes;
      }
    }
    at = line_end + 1;
  }
  return start == std::string_view::npos ? std::string_view() : page.substr(start);
}

// A file that cannot be read gives an empty string, which callers report as a missing page or
// section.
std::string source_file(std::string_view path) {
  const gild::Expected<std::string> text =
      gild::detail::read_whole_file(std::string(GILD_SOURCE_DIR "/") + std::string(path));
  return text ? *text : std::string();
}

TEST(VariableTable, MarkdownSectionsAreFoundByTheirAnchors) {
  const std::string_view page =
      "# Page\n\n## First one\ntext\n```\n# not a heading\n```\n### Inner, `part`\nmore\n## Second\nlast\n";
  // If the fenced "# not a heading" counted, its level 1 would end this section early.
  EXPECT_EQ(markdown_section(page, "first-one"),
            "## First one\ntext\n```\n# not a heading\n```\n### Inner, `part`\nmore\n");
  EXPECT_EQ(markdown_section(page, "inner-part"), "### Inner, `part`\nmore\n");
  EXPECT_EQ(markdown_section(page, "second"), "## Second\nlast\n");
  EXPECT_EQ(markdown_section(page, "not-a-heading"), "");
  EXPECT_EQ(markdown_section(page, "third"), "");
}

// Every row says what it takes and does, and names the page and section that
// describe it (docs/<page>.md#<heading>), which mention the variable; the
// command line page's list of variables holds every one.
TEST(VariableTable, EachVariableIsDocumentedWhereItsRowSays) {
  const std::string list_page = source_file("docs/command-line.md");
  // `list` is a view into `list_page`, which must stay alive and unchanged for the whole loop.
  const std::string_view list = markdown_section(list_page, "variables");
  ASSERT_FALSE(list.empty()) << "docs/command-line.md has no section \"Variables\"";
  for (const gild::VariableRow& row : gild::variable_table()) {
    EXPECT_FALSE(row.grammar.empty()) << row.name;
    EXPECT_FALSE(row.sets.empty()) << row.name;
    const std::size_t hash = row.documented.find('#');
    // Fatal because the position splits the text below: with npos, hash + 1 wraps to 0 and the
    // whole string would be taken for the anchor.
    ASSERT_NE(hash, std::string_view::npos) << row.name << ": \"" << row.documented << "\" names no section";
    const std::string page = source_file(row.documented.substr(0, hash));
    EXPECT_FALSE(page.empty()) << row.name << ": no page " << row.documented.substr(0, hash);
    const std::string_view section = markdown_section(page, row.documented.substr(hash + 1));
    EXPECT_FALSE(section.empty()) << row.name << ": no section " << row.documented;
    // Only the opening backquote is required, so a section may write the variable with a value
    // after it, as in `NAME=1`.
    EXPECT_NE(section.find("`" + std::string(row.name)), std::string_view::npos)
        << row.name << " is not in " << row.documented;
    // Here the closing backquote is required too, so that GILD_SHUFFLE is not taken as listed
    // merely because GILD_SHUFFLE_SEED is.
    EXPECT_NE(list.find("`" + std::string(row.name) + "`"), std::string_view::npos)
        << row.name << " is not in the list of docs/command-line.md";
  }
}

}  // namespace
