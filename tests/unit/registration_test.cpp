// Cases register themselves: every macro's cases are on the list with the
// names it gives them (display names, groups, fixtures, rows, types) and the
// position of their identifier in this file; and what run_main checks of the
// list: a name two cases share, cases a table leaves out.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <map>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "gild/gild.hpp"
#include "suite/registry_checks.hpp"

namespace {

// A test below reads this source file back and compares columns, so a macro, its parenthesis and
// the identifier must stay together on one line. A case added here also needs its entry in that
// test's expected list, which is compared by count and by index.
GILD_TEST(plain_case) {}
GILD_TEST(shown_case, "a case with a display name") {}
GILD_BENCH(timed_case) {}
// Group names are joined in front of the case name with ::, and a display name takes the place of
// the identifier, as in "outer::inner::in inner".
GILD_GROUP("outer") {
  GILD_TEST(in_outer) {}
  GILD_GROUP("inner") {
    GILD_TEST(in_inner, "in inner") {}
  }
}
struct Counter {
  int count = 1;
};
// The body reads the fixture's count directly as a member. The recorded position covers both the
// fixture and the name, "Counter, starts_at_one".
GILD_TEST_F(Counter, starts_at_one) { gild::check_eq(count, 1); }
struct Row {
  const char* label;
  int value;
};
// Rows with a label are named by it, as in labelled_rows::one; the plain ints below are named by
// index, as in indexed_rows::0.
constexpr Row labelled[] = {{"one", 1}, {"two", 2}};
constexpr std::array<int, 3> unlabelled{10, 20, 30};
GILD_TEST_P(labelled_rows, labelled, row) { gild::check_lt(row.value, 3); }
GILD_TEST_P(indexed_rows, unlabelled, row) { gild::check_eq(row % 10, 0); }
// The comma inside std::map<int, long> splits it into two macro arguments, yet the case must still
// be named with the whole type.
GILD_TEST_T(typed, T, int, std::map<int, long>, std::vector<char>) {
  gild::check(std::is_default_constructible_v<T>);
}

// If the file cannot be opened the result is empty, and the check of start_line against the line
// count then stops the test.
std::vector<std::string> source_lines() {
  std::ifstream file(GILD_SOURCE_DIR "/tests/unit/registration_test.cpp", std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  return lines;
}

// Name, the identifier the position covers, the macro before it.
struct Expected {
  std::string_view name;
  std::string_view identifier;
  std::string_view macro;
};

TEST(Registration, EveryMacroRegistersItsCasesWithNamesAndPositions) {
  // Kept in byte order of the names, the order registered_cases returns: capital C comes before
  // the lowercase names, and outer::in_outer before outer::inner because '_' sorts before 'n'.
  const std::vector<Expected> expected = {
      {"Counter::starts_at_one", "Counter, starts_at_one", "GILD_TEST_F("},
      {"a case with a display name", "shown_case", "GILD_TEST("},
      {"indexed_rows::0", "indexed_rows", "GILD_TEST_P("},
      {"indexed_rows::1", "indexed_rows", "GILD_TEST_P("},
      {"indexed_rows::2", "indexed_rows", "GILD_TEST_P("},
      {"labelled_rows::one", "labelled_rows", "GILD_TEST_P("},
      {"labelled_rows::two", "labelled_rows", "GILD_TEST_P("},
      {"outer::in_outer", "in_outer", "GILD_TEST("},
      {"outer::inner::in inner", "in_inner", "GILD_TEST("},
      {"plain_case", "plain_case", "GILD_TEST("},
      {"timed_case", "timed_case", "GILD_BENCH("},
      {"typed::int", "typed", "GILD_TEST_T("},
      {"typed::std::map<int, long>", "typed", "GILD_TEST_T("},
      {"typed::std::vector<char>", "typed", "GILD_TEST_T("},
  };
  const std::vector<gild::TestEntry> registered = gild::registered_cases();
  // Fatal, because the loop indexes both lists with the same i.
  ASSERT_EQ(registered.size(), expected.size());
  const std::vector<std::string> lines = source_lines();
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const gild::TestEntry& entry = registered[i];
    SCOPED_TRACE(std::string(entry.name));
    EXPECT_EQ(entry.name, expected[i].name);
    EXPECT_EQ(entry.source_path, "tests/unit/registration_test.cpp");
    ASSERT_LE(entry.start_line, lines.size());
    const std::string& line = lines[entry.start_line - 1];
    const std::string_view identifier = expected[i].identifier;
    // Columns count from 1 and end_col is one past the identifier: for plain_case, after the ten
    // characters of GILD_TEST(, start_col is 11 and end_col is 21.
    EXPECT_EQ(entry.end_col, entry.start_col + identifier.size());
    EXPECT_EQ(line.substr(entry.start_col - 1, identifier.size()), identifier);
    const std::string_view macro = expected[i].macro;
    // Guards the unsigned subtraction below, which would wrap if the identifier stood too near the
    // start of the line.
    ASSERT_GE(entry.start_col - 1, macro.size());
    EXPECT_EQ(line.substr(entry.start_col - 1 - macro.size(), macro.size()), macro);
  }
}

TEST(Registration, RegisteredCasesRunTheirBodies) {
  for (const gild::TestEntry& entry : gild::registered_cases()) {
    SCOPED_TRACE(std::string(entry.name));
    // An entry holds either a test or a benchmark, and the kind must be asked before calling; a
    // benchmark also needs a Bencher, here in its Once mode.
    if (entry.run.is_benchmark()) {
      gild::Bencher once(gild::Bencher::Mode::Once);
      EXPECT_TRUE(entry.run.bench(once).is_ok());
    } else {
      EXPECT_TRUE(entry.run.test().is_ok());
    }
  }
}

TEST(Registration, ARowTableConvertsForJoinTables) {
  // The two labelled and three indexed rows make five. The labelled table is given first, yet
  // indexed_rows::0 comes out in front, so the joined list is ordered by name and not by argument.
  const std::vector<gild::TestEntry> joined = gild::join_tables({labelled_rows, indexed_rows});
  ASSERT_EQ(joined.size(), 5u);
  EXPECT_EQ(joined.front().name, "indexed_rows::0");
}

// The column is fixed at 11, which is the last number in the positions expected below.
gild::TestEntry row(std::string_view name, std::string_view path, std::uint64_t line) {
  return gild::TestEntry{.name = name, .source_path = path, .start_line = line, .start_col = 11};
}

TEST(RegistryChecks, ADuplicateNameIsNamedWithBothPositions) {
  // The input is already sorted by name, so the two entries named "b" are neighbours.
  const std::vector<gild::TestEntry> sorted = {row("a", "x.cpp", 1), row("b", "x.cpp", 2),
                                               row("b", "y.cpp", 9)};
  const std::optional<gild::RunStop> stop = gild::duplicate_name_error(sorted);
  ASSERT_TRUE(stop.has_value());
  EXPECT_EQ(stop->text, "two cases are named \"b\": at x.cpp:2:11 and at y.cpp:9:11");
  EXPECT_EQ(stop->status, gild::status_failure);
  EXPECT_FALSE(stop->raised_at.has_value());
  // The first two entries, "a" and "b", differ, so there is nothing to report.
  EXPECT_FALSE(gild::duplicate_name_error(std::span(sorted).first(2)).has_value());
}

TEST(RegistryChecks, CasesATableLeavesOutAreNamed) {
  const std::vector<gild::TestEntry> registered = {row("a", "x.cpp", 1), row("b", "x.cpp", 2),
                                                   row("c", "x.cpp", 3)};
  // An ignored case still counts as being in the table, so "a" draws no warning.
  gild::TestEntry marked = row("a", "x.cpp", 1);
  marked.ignore = true;
  // Only "b" is registered but absent here. The reverse, "d" in the table without being
  // registered, adds nothing to the text.
  const std::vector<gild::TestEntry> table = {marked, row("c", "x.cpp", 3), row("d", "z.cpp", 4)};
  EXPECT_EQ(gild::forgotten_cases_warning(registered, table),
            "warning: the case \"b\" at x.cpp:2:11 is in none of the tables given to gild::run_main; "
            "it does not run\n");
  EXPECT_EQ(gild::forgotten_cases_warning(registered, registered), "");
}

}  // namespace
