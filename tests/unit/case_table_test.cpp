// GILD_TEST, GILD_BENCH and gild::table: the positions that the macros give
// are where this file shows the names, whichever compiler built it.

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "gild/gild.hpp"

namespace {

// Counts runs of the body below, which happen when a test calls the entry's function and not when
// the case is defined.
int calls = 0;

GILD_TEST(counts_a_call) { ++calls; }
GILD_TEST(indented_by_two) {}
GILD_TEST(after_a_tab) {}
/* é */ GILD_TEST(after_two_bytes_of_one_letter) {}
GILD_TEST(x) {}
// The macro supplies the parameter that the body uses as bencher.
GILD_BENCH(times_nothing) {
  bencher.iter([] { return 1; });
}
GILD_TEST(fails) { gild::fail("on purpose"); }

// Being constexpr, the array also proves that the macros yield compile-time constants. The
// position test below walks through it.
constexpr std::array macro_cases{
    counts_a_call, indented_by_two, after_a_tab, after_two_bytes_of_one_letter, x, times_nothing};

// Reads this source file as raw bytes, since the columns count bytes. If it cannot be opened the
// result is empty, and the caller's ASSERT_FALSE stops the test.
std::vector<std::string> source_lines() {
  std::ifstream file(GILD_SOURCE_DIR "/tests/unit/case_table_test.cpp", std::ios::binary);
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  return lines;
}

TEST(TestMacros, PositionsPointAtTheNameInThisFile) {
  const std::vector<std::string> lines = source_lines();
  ASSERT_FALSE(lines.empty());
  for (const gild::Case& c : macro_cases) {
    const gild::TestEntry& entry = c.entry;
    SCOPED_TRACE(std::string(entry.name));
    EXPECT_EQ(entry.source_path, "tests/unit/case_table_test.cpp");
    EXPECT_EQ(entry.end_line, entry.start_line);
    // Columns start at 1 and the end is one past the name. "GILD_TEST(" takes 10 bytes, so
    // counts_a_call, 13 bytes long, runs from column 11 to 24, where the closing bracket stands.
    EXPECT_EQ(entry.end_col, entry.start_col + entry.name.size());
    ASSERT_GE(entry.start_line, 1u);
    // The bounds are asserted first because the next line indexes with this value.
    ASSERT_LE(entry.start_line, lines.size());
    const std::string& line = lines[entry.start_line - 1];
    ASSERT_LE(entry.end_col - 1, line.size());
    // In the line that opens with a comment holding one accented letter, the name is the 19th
    // character but starts at byte column 20. Counting characters would fail here.
    EXPECT_EQ(line.substr(entry.start_col - 1, entry.name.size()), entry.name);
    const std::string_view opening = entry.run.is_benchmark() ? "GILD_BENCH(" : "GILD_TEST(";
    // Keeps the unsigned subtraction on the next line from wrapping around.
    ASSERT_GE(entry.start_col - 1, opening.size());
    EXPECT_EQ(line.substr(entry.start_col - 1 - opening.size(), opening.size()), opening);
    EXPECT_EQ(line.substr(entry.end_col - 1, 1), ")");
  }
}

TEST(TestMacros, DefineTheFunctionWithTheBodyThatFollows) {
  calls = 0;
  EXPECT_FALSE(counts_a_call.entry.run.is_benchmark());
  EXPECT_TRUE(counts_a_call.entry.run.test().is_ok());
  EXPECT_EQ(calls, 1);
  EXPECT_THROW((void)fails.entry.run.test(), gild::Failure);

  EXPECT_TRUE(times_nothing.entry.run.is_benchmark());
  // Once keeps the benchmark to a single iteration, as nothing is measured here.
  gild::Bencher once(gild::Bencher::Mode::Once);
  EXPECT_TRUE(times_nothing.entry.run.bench(once).is_ok());
}

TEST(TestMacros, MakePlainUnitCases) {
  const gild::TestEntry& entry = counts_a_call.entry;
  EXPECT_FALSE(entry.ignore);
  EXPECT_FALSE(entry.ignore_message.has_value());
  EXPECT_EQ(entry.should_fail.mode, gild::ShouldFail::Mode::No);
  EXPECT_EQ(entry.test_kind, gild::TestKind::Unit);
  EXPECT_FALSE(entry.expect_build_failure);
  EXPECT_FALSE(entry.build_only);
}

// The constexpr copies show that the setters work at compile time. They return a new case, so
// calls can be chained, as ignored and kind are below.
TEST(Case, SettersChangeOnlyTheirMarkingOfACopy) {
  constexpr gild::Case fails_with_text = fails.should_fail("on purpose");
  constexpr gild::Case fails_anyhow = fails.should_fail();
  constexpr gild::Case ignored = x.ignored();
  constexpr gild::Case ignored_why = x.ignored("needs a network").kind(gild::TestKind::Integration);

  EXPECT_EQ(fails_with_text.entry.should_fail.mode, gild::ShouldFail::Mode::YesWithText);
  EXPECT_EQ(fails_with_text.entry.should_fail.expected_text, "on purpose");
  EXPECT_EQ(fails_anyhow.entry.should_fail.mode, gild::ShouldFail::Mode::Yes);
  EXPECT_TRUE(ignored.entry.ignore);
  EXPECT_FALSE(ignored.entry.ignore_message.has_value());
  EXPECT_TRUE(ignored_why.entry.ignore);
  EXPECT_EQ(ignored_why.entry.ignore_message, "needs a network");
  EXPECT_EQ(ignored_why.entry.test_kind, gild::TestKind::Integration);
  // The originals and everything else stay as they were.
  EXPECT_EQ(fails.entry.should_fail.mode, gild::ShouldFail::Mode::No);
  EXPECT_FALSE(x.entry.ignore);
  EXPECT_EQ(ignored_why.entry.name, "x");
  EXPECT_EQ(ignored_why.entry.start_line, x.entry.start_line);
  EXPECT_EQ(ignored_why.entry.start_col, x.entry.start_col);
  EXPECT_EQ(ignored_why.entry.run.test, x.entry.run.test);
  EXPECT_EQ(ignored_why.entry.should_fail.mode, gild::ShouldFail::Mode::No);
}

void does_nothing() {}

// An entry written without the macros, around a function that returns nothing. It keeps the same
// column rule: 5 plus the 14 bytes of the name gives 19.
constexpr gild::TestEntry hand_written{.name = "b_hand_written",
                                       .source_path = "elsewhere.cpp",
                                       .start_line = 3,
                                       .start_col = 5,
                                       .end_line = 3,
                                       .end_col = 19,
                                       .run = gild::test<does_nothing>()};

// Made at compile time: the static_asserts read the sorted table.
constexpr auto sorted =
    gild::table(x, times_nothing, hand_written, after_a_tab.ignored("why"), counts_a_call);
// The arguments were given out of order and mix cases with a plain entry. A wrong order, or a
// marking lost while sorting, stops the build here.
static_assert(sorted.size() == 5);
static_assert(sorted[0].name == "after_a_tab" && sorted[0].ignore);
static_assert(sorted[1].name == "b_hand_written" && sorted[1].source_path == "elsewhere.cpp");
static_assert(sorted[2].name == "counts_a_call");
static_assert(sorted[3].name == "times_nothing");
static_assert(sorted[4].name == "x");

TEST(Table, SortsByNameInByteOrder) {
  static constexpr gild::TestEntry upper{.name = "Zed", .source_path = "t.cpp"};
  static constexpr gild::TestEntry high_byte{.name = "\xC3\xA9t\xC3\xA9", .source_path = "t.cpp"};
  static constexpr gild::TestEntry dash{.name = "-dash", .source_path = "t.cpp"};
  constexpr auto rows = gild::table(high_byte, x, upper, dash);
  std::vector<std::string_view> names;
  names.reserve(rows.size());
  for (const gild::TestEntry& row : rows) names.push_back(row.name);
  // The first bytes are 0x2D, 0x5A, 0x78 and 0xC3. Compared as signed char the last would be
  // negative and come first, so this also checks that bytes count as unsigned.
  EXPECT_EQ(names, (std::vector<std::string_view>{"-dash", "Zed", "x", "\xC3\xA9t\xC3\xA9"}));
  EXPECT_TRUE(gild::table().empty());
}

constexpr auto first_file = gild::table(x, counts_a_call);
constexpr auto second_file = gild::table(after_a_tab, times_nothing, indented_by_two);

TEST(JoinTables, MergesTablesInNameOrder) {
  const std::vector<gild::TestEntry> joined = gild::join_tables({first_file, second_file});
  std::vector<std::string_view> names;
  names.reserve(joined.size());
  for (const gild::TestEntry& row : joined) names.push_back(row.name);
  EXPECT_EQ(names, (std::vector<std::string_view>{"after_a_tab", "counts_a_call", "indented_by_two",
                                                  "times_nothing", "x"}));
  // The whole entry moves with its name, not just the name.
  EXPECT_EQ(joined[1].run.test, counts_a_call.entry.run.test);
  EXPECT_TRUE(gild::join_tables({}).empty());
}

TEST(JoinTablesDeathTest, ANameInTwoTablesStopsTheProgram) {
  // The name x is also in first_file. A duplicate between tables is not dropped or renamed: it
  // ends the program with status 101, and the message names the case.
  constexpr auto again = gild::table(x);
  EXPECT_EXIT((void)gild::join_tables({first_file, again}), ::testing::ExitedWithCode(101),
              "failed at tests/unit/case_table_test.cpp:[0-9]+:[0-9]+:\ntwo tables hold a case named \"x\"");
}

}  // namespace
