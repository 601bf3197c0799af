// GENERATE under gild/compat/catch2.hpp, run as gild runs a case's body
// (once per leaf section): each value once, values times the sections after
// them, lists after lists as their product, a list inside a section within
// that section, and a failure in one value's run leaving the others to run.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gild/entry.hpp"
#undef FAIL
#undef SUCCEED
#include "gild/compat/catch2.hpp"
#include "suite/case_checks.hpp"

namespace {

std::vector<std::string> g_runs;

// Runs `body` as the case runner does, each run inside a GenerateFrame as
// the header's case functions make one; gives the runs it recorded.
template <void (*Body)()>
std::vector<std::string> runs_of() {
  g_runs.clear();
  gild::TestEntry entry;
  entry.name = "generated";
  try {
    static_cast<void>(gild::detail::run_with_case_checks(entry, [] {
      gild::detail::compat::run_generated<Body>();
      return gild::Result::ok();
    }));
  } catch (const gild::Failure& failure) {
    g_runs.push_back("failed: " + failure.message());
  }
  return g_runs;
}

void one_list() {
  const int value = GENERATE(1, 2, 3);
  g_runs.push_back(std::to_string(value));
}

void list_then_sections() {
  const int value = GENERATE(1, 2);
  SECTION("a") { g_runs.push_back(std::to_string(value) + "a"); }
  SECTION("b") { g_runs.push_back(std::to_string(value) + "b"); }
}

void two_lists() {
  const int first = GENERATE(range(1, 3));
  const std::string second = GENERATE(as<std::string>{}, "x", "y");
  g_runs.push_back(std::to_string(first) + second);
}

void list_inside_a_section() {
  SECTION("plain") { g_runs.push_back("plain"); }
  SECTION("listed") {
    const int value = GENERATE(7, 8);
    g_runs.push_back("listed " + std::to_string(value));
  }
}

void table_rows() {
  const auto [name, count] = GENERATE(table<std::string, int>({{"apple", 1}, {"pear", 2}}));
  g_runs.push_back(name + "=" + std::to_string(count));
}

void one_value_fails() {
  const int value = GENERATE(1, 2, 3);
  g_runs.push_back(std::to_string(value));
  REQUIRE(value != 2);
}

TEST(Catch2Generate, EachValueRunsOnce) {
  EXPECT_EQ(runs_of<one_list>(), (std::vector<std::string>{"1", "2", "3"}));
}

TEST(Catch2Generate, ValuesTimesTheSectionsAfterThem) {
  EXPECT_EQ(runs_of<list_then_sections>(), (std::vector<std::string>{"1a", "1b", "2a", "2b"}));
}

TEST(Catch2Generate, ListsAfterListsRunAsTheirProduct) {
  EXPECT_EQ(runs_of<two_lists>(), (std::vector<std::string>{"1x", "1y", "2x", "2y"}));
}

TEST(Catch2Generate, AListInsideASectionRunsWithinIt) {
  EXPECT_EQ(runs_of<list_inside_a_section>(), (std::vector<std::string>{"plain", "listed 7", "listed 8"}));
}

TEST(Catch2Generate, TableRowsBindAsTuples) {
  EXPECT_EQ(runs_of<table_rows>(), (std::vector<std::string>{"apple=1", "pear=2"}));
}

TEST(Catch2Generate, AFailedValueLeavesTheOthersToRun) {
  const std::vector<std::string> runs = runs_of<one_value_fails>();
  ASSERT_EQ(runs.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(runs.begin(), runs.begin() + 3),
            (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_NE(runs[3].find("assertion `REQUIRE(value != 2)` failed"), std::string::npos) << runs[3];
  EXPECT_NE(runs[3].find("in section \"generated value 2 of 3\""), std::string::npos) << runs[3];
}

}  // namespace
