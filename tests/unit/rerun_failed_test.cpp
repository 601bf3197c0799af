/*
 * Checks the path of failed case names through a rerun. A tally becomes sorted lines of names,
 * such lines are read back into a list, and that list narrows a selection of entries. It all
 * happens on values in memory, so no file is opened and no case runs.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "options/selection.hpp"
#include "report/rerun_file.hpp"
#include "session/rerun_selection.hpp"

namespace {

void noop() {}

gild::TestEntry row(std::string_view name) {
  gild::TestEntry entry;
  entry.name = name;
  entry.run = gild::test<noop>();
  return entry;
}

std::vector<std::string> names_of(const std::vector<gild::TestEntry>& entries) {
  std::vector<std::string> names;
  names.reserve(entries.size());
  for (const gild::TestEntry& entry : entries) names.emplace_back(entry.name);
  return names;
}

TEST(RerunNames, OneNameALineSortedOnceEachWithoutEmptyLinesOrCarriageReturns) {
  using Names = std::vector<std::string>;
  EXPECT_EQ(gild::rerun_names(""), Names{});
  EXPECT_EQ(gild::rerun_names("\n\n\r\n"), Names{});
  // The second b, the empty line and the \r after a all go, and c counts although no newline ends
  // it.
  EXPECT_EQ(gild::rerun_names("b\na\r\nb\n\nc"), (Names{"a", "b", "c"}));
  EXPECT_EQ(gild::rerun_names("with space \n"), Names{"with space "});
}

TEST(RerunSelection, KeepsTheNamedCasesOfThisShardsShare) {
  const std::vector<gild::TestEntry> entries = {row("a"), row("b"), row("c"), row("d"), row("e")};
  gild::RunSettings settings;
  // A name that matches no entry, here "unknown", is passed over without an error.
  settings.rerun_only = std::vector<std::string>{"b", "c", "e", "unknown"};
  EXPECT_EQ(names_of(gild::select_entries(settings, entries)), (std::vector<std::string>{"b", "c", "e"}));
  // The shard is taken of the whole selection (a c e | b d), not of the
  // named cases: each shard reruns what it ran.
  settings.shard = gild::ShardPlan{0, 2, std::nullopt};
  // Shard 0 holds a, c and e, of which c and e are named.
  EXPECT_EQ(names_of(gild::select_entries(settings, entries)), (std::vector<std::string>{"c", "e"}));
  settings.shard = gild::ShardPlan{1, 2, std::nullopt};
  EXPECT_EQ(names_of(gild::select_entries(settings, entries)), (std::vector<std::string>{"b"}));
  // A list that is set but empty selects nothing.
  settings.rerun_only = std::vector<std::string>{};
  EXPECT_TRUE(gild::select_entries(settings, entries).empty());
}

TEST(RerunFile, TheFailedCasesOneALineInByteOrder) {
  gild::RunTally tally;
  EXPECT_EQ(gild::failed_case_lines(tally), "");
  const auto failed = [](std::string_view name) {
    gild::CaseOutput output;
    output.entry.name = name;
    return output;
  };
  tally.failures = {failed("zeta"), failed("alpha")};
  tally.time_failures = {failed("mid")};
  tally.passes = {failed("passed")};
  // Both failure lists merge before the sort, so mid lands between alpha and zeta; passes stay
  // out.
  EXPECT_EQ(gild::failed_case_lines(tally), "alpha\nmid\nzeta\n");
}

}  // namespace
