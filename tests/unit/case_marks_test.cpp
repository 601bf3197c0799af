// The marks a case carries (serial, isolated, resources, tags), from the macros'
// attributes, from the groups around them and from a table's rows; and the
// display names and type lists of GILD_TEST_F and GILD_TEST_T.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "gild/gild.hpp"
#include "suite/registry_checks.hpp"

namespace {

// The cases below are the test data. Adding, renaming or removing one means changing the expected
// table too, which lists them in byte order of their display names, so "Counter::counts" comes
// first.
GILD_TEST(unmarked) {}
GILD_TEST(alone, gild::serial) {}
GILD_TEST(apart, gild::isolated) {}
// The inner case does not name the mark itself; it has to take it from the group.
GILD_GROUP("sandboxed", gild::isolated) {
  GILD_TEST(inside, gild::tags("in")) {}
}
GILD_TEST(shown, "shown with marks", gild::resources("db", "cache"), gild::tags("slow")) {}
GILD_BENCH(timed, gild::tags("bench")) {}
// Marks add up from the outside in: "appends" ends up serial, holds "db", and carries the tags
// "db" and "append" in that order.
GILD_GROUP("db", gild::resources("db"), gild::tags("db")) {
  GILD_TEST(reads) {}
  GILD_GROUP("writes", gild::serial) {
    GILD_TEST(appends, gild::tags("append")) {}
  }
}
struct Counter {
  int count = 1;
};
GILD_TEST_F(Counter, counts) { gild::check_eq(count, 1); }
GILD_TEST_F(Counter, counts_shown, "a counter starts at one", gild::resources("counter")) {
  gild::check_eq(count, 1);
}
struct Row {
  const char* label;
  int value;
};
// Each row becomes a case of its own, with the label as the last part of its name, as in "rows in
// order::one".
constexpr Row rows[] = {{"one", 1}, {"two", 2}};
GILD_TEST_P(rowed, rows, row, "rows in order", gild::tags("rows")) { gild::check_lt(row.value, 3); }
using Widths = gild::Types<short, long>;
GILD_TEST_T(aliased, T, Widths) { gild::check(sizeof(T) >= 2); }
// The inner parentheses keep name, title and marks together as one macro argument. The map type
// needs its own pair, since the preprocessor would otherwise split it at the comma.
GILD_TEST_T((typed, "typed with marks", gild::serial), T, int, (std::map<int, long>)) {
  gild::check(std::is_default_constructible_v<T>);
}

// Reads this source file at run time, so that recorded positions can be checked against the text
// itself instead of numbers that every edit would shift. If the file cannot be opened the list is
// empty, and the line check in the test fails.
std::vector<std::string> source_lines() {
  std::ifstream file(GILD_SOURCE_DIR "/tests/unit/case_marks_test.cpp", std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  return lines;
}

// Copies the views into strings so that they can be compared with the expected vectors.
std::vector<std::string> texts(std::span<const std::string_view> views) {
  return {views.begin(), views.end()};
}

struct Expected {
  std::string_view name;
  bool serial;
  std::vector<std::string> resources;
  std::vector<std::string> tags;
  // What the position covers, and the text before it.
  std::string_view identifier;
  std::string_view before;
};

TEST(CaseMarks, EveryMacroCarriesItsOwnMarksAndItsGroups) {
  const std::vector<Expected> expected = {
      {"Counter::counts", false, {}, {}, "Counter, counts", "GILD_TEST_F("},
      {"a counter starts at one", false, {"counter"}, {}, "Counter, counts_shown", "GILD_TEST_F("},
      {"aliased::long", false, {}, {}, "aliased", "GILD_TEST_T("},
      {"aliased::short", false, {}, {}, "aliased", "GILD_TEST_T("},
      {"alone", true, {}, {}, "alone", "GILD_TEST("},
      {"apart", false, {}, {}, "apart", "GILD_TEST("},
      {"db::reads", false, {"db"}, {"db"}, "reads", "GILD_TEST("},
      {"db::writes::appends", true, {"db"}, {"db", "append"}, "appends", "GILD_TEST("},
      {"rows in order::one", false, {}, {"rows"}, "rowed", "GILD_TEST_P("},
      {"rows in order::two", false, {}, {"rows"}, "rowed", "GILD_TEST_P("},
      {"sandboxed::inside", false, {}, {"in"}, "inside", "GILD_TEST("},
      {"shown with marks", false, {"db", "cache"}, {"slow"}, "shown", "GILD_TEST("},
      {"timed", false, {}, {"bench"}, "timed", "GILD_BENCH("},
      {"typed with marks::int", true, {}, {}, "typed", "GILD_TEST_T(("},
      {"typed with marks::std::map<int, long>", true, {}, {}, "typed", "GILD_TEST_T(("},
      {"unmarked", false, {}, {}, "unmarked", "GILD_TEST("},
  };
  const std::vector<gild::TestEntry> registered = gild::registered_cases();
  // Fatal, because the loop below indexes both lists with the same counter.
  ASSERT_EQ(registered.size(), expected.size());
  const std::vector<std::string> lines = source_lines();
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const gild::TestEntry& entry = registered[i];
    SCOPED_TRACE(std::string(entry.name));
    EXPECT_EQ(entry.name, expected[i].name);
    EXPECT_EQ(entry.serial, expected[i].serial);
    // The expected rows have no column for this mark: one case sets it directly and one gets it
    // from its group.
    EXPECT_EQ(entry.isolated, entry.name == "apart" || entry.name == "sandboxed::inside");
    EXPECT_EQ(texts(entry.resources), expected[i].resources);
    EXPECT_EQ(texts(entry.tags), expected[i].tags);
    ASSERT_LE(entry.start_line, lines.size());
    // Lines and columns count from 1, and the end column is one past the last character. In
    // "GILD_TEST(alone" the name starts at column 11 and ends at 16.
    const std::string& line = lines[entry.start_line - 1];
    const std::string_view identifier = expected[i].identifier;
    EXPECT_EQ(entry.end_col, entry.start_col + identifier.size());
    EXPECT_EQ(line.substr(entry.start_col - 1, identifier.size()), identifier);
    const std::string_view before = expected[i].before;
    // Guards the subtraction below, which would wrap around if the name stood too close to the
    // start of the line.
    ASSERT_GE(entry.start_col - 1, before.size());
    EXPECT_EQ(line.substr(entry.start_col - 1 - before.size(), before.size()), before);
  }
}

TEST(CaseMarks, MarkedCasesRunTheirBodies) {
  for (const gild::TestEntry& entry : gild::registered_cases()) {
    SCOPED_TRACE(std::string(entry.name));
    // A benchmark has to be called with a Bencher; Once mode runs its body a single time without
    // measuring.
    if (entry.run.is_benchmark()) {
      gild::Bencher once(gild::Bencher::Mode::Once);
      EXPECT_TRUE(entry.run.bench(once).is_ok());
    } else {
      EXPECT_TRUE(entry.run.test().is_ok());
    }
  }
}

// Static storage, since the constexpr row below refers to these names and a constant expression
// may only point at objects of static lifetime.
constexpr std::string_view shared_names[] = {"port-8080"};
constexpr std::string_view row_tags[] = {"net", "slow"};

TEST(CaseMarks, ATableRowTakesTheSameMarks) {
  // Each call gives back a changed copy, so calls can be chained in a constant expression and the
  // registered case stays as it was, which the checks on "unmarked" below confirm.
  constexpr gild::Case row = unmarked.serial().holding(shared_names).tagged(row_tags);
  static_assert(row.entry.serial);
  EXPECT_EQ(texts(row.entry.resources), std::vector<std::string>{"port-8080"});
  EXPECT_EQ(texts(row.entry.tags), (std::vector<std::string>{"net", "slow"}));
  EXPECT_FALSE(unmarked.entry.serial);
  EXPECT_TRUE(unmarked.entry.tags.empty());
  static_assert(unmarked.isolated().entry.isolated);
  static_assert(!row.entry.isolated);
}

}  // namespace
