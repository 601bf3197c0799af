/*
 * Checks how a table of tests is cut down to a selection, how one name is matched against one
 * pattern, and what width the name column gets. The shared tables golden and mixed are handed to
 * gild::select_entries together with a RunSettings filled from a case row, and what comes back is
 * compared by name through names_of, in the ignored-mode test by ignore flag as well. Expected
 * lists are written in table order, so a selection that reorders entries fails just as one that
 * drops them does.
 */
#include "options/selection.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using gild::IgnoredMode;
using gild::RunSettings;
using gild::TestEntry;

void noop() {}
void noop_bench(gild::Bencher&) {}

// The entry only views its name, so callers pass string literals, which live as long as the
// program.
TestEntry test_row(std::string_view name, bool ignore = false, gild::ShouldFail should_fail = {}) {
  TestEntry entry;
  entry.name = name;
  entry.ignore = ignore;
  entry.should_fail = should_fail;
  entry.run = gild::test<noop>();
  return entry;
}

// Differs from a default test_row only in what run is made from, so that is all name_width has to
// tell a benchmark by.
TestEntry bench_row(std::string_view name) {
  TestEntry entry;
  entry.name = name;
  entry.run = gild::bench<noop_bench>();
  return entry;
}

// No row is flagged as ignored, which the Only test further down relies on. A new row also has to
// be added to the expected list of each filter case that it matches.
const std::vector<TestEntry> golden = {
    test_row("golden_cleanup_session_empty"),
    test_row("golden_deliver"),
    test_row("golden_deliver_no_target"),
    test_row("golden_list_empty"),
    test_row("golden_session_resume_empty"),
    test_row("golden_setup"),
    test_row("golden_stop_all"),
    test_row("golden_stop_nonexistent"),
    test_row("golden_unknown_cmd"),
};

// Copies the names into strings of their own, so the result stays valid when the entries were a
// temporary selection.
std::vector<std::string> names_of(const std::vector<TestEntry>& entries) {
  std::vector<std::string> names;
  names.reserve(entries.size());
  for (const TestEntry& entry : entries) names.emplace_back(entry.name);
  return names;
}

struct FilterCase {
  const char* label;
  std::vector<std::string> filters;
  std::vector<std::string> skip;
  bool exact;
  std::vector<std::string> expected;
};

TEST(SelectEntries, FiltersAndSkipPatterns) {
  const std::vector<std::string> all = names_of(golden);
  // Filters choose first and skip patterns then take away: "golden_deliver" matches two rows, and
  // the skip "no_target" drops golden_deliver_no_target, leaving one. The exact setting governs
  // both lists, so an exact skip of "deliver" removes nothing.
  const FilterCase table[] = {
      {"no filter selects everything", {}, {}, false, all},
      {"substring",
       {"golden_s"},
       {},
       false,
       {"golden_session_resume_empty", "golden_setup", "golden_stop_all", "golden_stop_nonexistent"}},
      {"exact needs the whole name", {"golden_s"}, {}, true, {}},
      {"exact whole name", {"golden_setup"}, {}, true, {"golden_setup"}},
      {"substring also matches longer names",
       {"golden_deliver"},
       {},
       false,
       {"golden_deliver", "golden_deliver_no_target"}},
      {"any of several filters, table order kept",
       {"unknown", "list"},
       {},
       false,
       {"golden_list_empty", "golden_unknown_cmd"}},
      {"skip wins over a matching filter", {"golden_deliver"}, {"no_target"}, false, {"golden_deliver"}},
      {"skip alone",
       {},
       {"golden_s", "cleanup"},
       false,
       {"golden_deliver", "golden_deliver_no_target", "golden_list_empty", "golden_unknown_cmd"}},
      {"exact applies to skip patterns", {"golden_deliver"}, {"golden_deliver"}, true, {}},
      {"exact skip of a part drops nothing", {"golden_deliver"}, {"deliver"}, true, {"golden_deliver"}},
      {"matching is case-sensitive", {"GOLDEN"}, {}, false, {}},
      {"nothing matches", {"zzz"}, {}, false, {}},
  };
  for (const FilterCase& row : table) {
    RunSettings settings;
    settings.filters = row.filters;
    settings.skip = row.skip;
    settings.filter_exact = row.exact;
    EXPECT_EQ(names_of(gild::select_entries(settings, golden)), row.expected) << row.label;
  }
}

// The four combinations of ignored and should-fail. The last row expects a text, so leaving out
// should-fail entries has to cover both forms, with and without one.
const std::vector<TestEntry> mixed = {
    test_row("a_plain"),
    test_row("b_ignored", true),
    test_row("c_should_fail", false, gild::ShouldFail::Yes()),
    test_row("d_ignored_should_fail", true, gild::ShouldFail::YesWithText("x")),
};

// ignore_flags runs parallel to expected: one flag for each entry selected, in the same order.
struct ModeCase {
  const char* label;
  IgnoredMode mode;
  bool exclude_should_fail;
  std::vector<std::string> expected;
  std::vector<bool> ignore_flags;
};

TEST(SelectEntries, IgnoredModesAndShouldFailExclusion) {
  const ModeCase table[] = {
      {"exclude keeps the flags",
       IgnoredMode::Exclude,
       false,
       {"a_plain", "b_ignored", "c_should_fail", "d_ignored_should_fail"},
       {false, true, false, true}},
      {"include clears the flags",
       IgnoredMode::Include,
       false,
       {"a_plain", "b_ignored", "c_should_fail", "d_ignored_should_fail"},
       {false, false, false, false}},
      {"only keeps flagged entries and clears them",
       IgnoredMode::Only,
       false,
       {"b_ignored", "d_ignored_should_fail"},
       {false, false}},
      {"should-fail entries left out", IgnoredMode::Exclude, true, {"a_plain", "b_ignored"}, {false, true}},
      {"exclusion before only", IgnoredMode::Only, true, {"b_ignored"}, {false}},
  };
  for (const ModeCase& row : table) {
    RunSettings settings;
    settings.ignored_mode = row.mode;
    settings.exclude_should_fail = row.exclude_should_fail;
    // Flags are cleared in the returned entries alone; mixed is const and still has its own for
    // the next row.
    const std::vector<TestEntry> selected = gild::select_entries(settings, mixed);
    EXPECT_EQ(names_of(selected), row.expected) << row.label;
    std::vector<bool> flags;
    flags.reserve(selected.size());
    for (const TestEntry& entry : selected) flags.push_back(entry.ignore);
    EXPECT_EQ(flags, row.ignore_flags) << row.label;
  }
}

// With nothing flagged, Only yields an empty selection and does not fall back to the whole table.
TEST(SelectEntries, OnlyWithoutIgnoredEntriesSelectsNothing) {
  RunSettings settings;
  settings.ignored_mode = IgnoredMode::Only;
  EXPECT_TRUE(gild::select_entries(settings, golden).empty());
}

TEST(NameMatches, SubstringOrEquality) {
  // An empty pattern is a substring of any name but equals none that has characters. The name
  // comes first and the pattern second: in the last check the longer pattern contains the name,
  // and that is no match.
  EXPECT_TRUE(gild::name_matches("golden_setup", "", false));
  EXPECT_FALSE(gild::name_matches("golden_setup", "", true));
  EXPECT_TRUE(gild::name_matches("a\tb", "\t", false));
  EXPECT_FALSE(gild::name_matches("setup", "golden_setup", false));
}

TEST(NameWidth, WidestBenchmarkNameElseLastEntry) {
  // Once there is a benchmark, test names stop counting: "bench_long" gives 10 although a test
  // name in the same table has 23 characters. Without benchmarks the last entry decides even when
  // an earlier one is longer, so "abc" gives 3.
  const struct {
    const char* label;
    std::vector<TestEntry> entries;
    std::size_t width;
  } table[] = {
      {"empty table", {}, 0},
      {"no benchmarks: the last entry's name", {test_row("a_long_name"), test_row("abc")}, 3},
      {"longest benchmark",
       {bench_row("bench_long"), test_row("a_much_longer_test_name"), bench_row("b")},
       10},
      {"tie goes to the last", {bench_row("xx"), bench_row("yy"), test_row("zzz")}, 2},
  };
  for (const auto& row : table) EXPECT_EQ(gild::name_width(row.entries), row.width) << row.label;
}

}  // namespace
