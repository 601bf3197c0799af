// Where a case's process finds its row: registered entries by their place
// among the registrations, other rows by their index in the table, each only
// under its own name.

#include "case/case_lookup.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gild/gild.hpp"
#include "suite/registry_checks.hpp"

namespace {

GILD_TEST(first_registered) {}
GILD_TEST(second_registered) {}

void plain() {}

gild::TestEntry row(std::string_view name) {
  gild::TestEntry entry;
  entry.name = name;
  entry.source_path = "tests/unit/case_lookup_test.cpp";
  entry.run = gild::test<plain>();
  return entry;
}

TEST(CaseLocations, RegisteredEntriesAreFoundAmongTheRegistrations) {
  const std::vector<gild::TestEntry> registered = gild::registered_cases();
  ASSERT_EQ(registered.size(), 2U);
  const gild::CaseLocations locations(registered);
  for (const gild::TestEntry& entry : registered) {
    const std::string_view place = locations.of(entry);
    ASSERT_EQ(place.substr(0, 1), "r") << entry.name;
    // Without the table: the process of a registered case has none.
    const gild::TestEntry* found = gild::find_case(place, entry.name, {});
    ASSERT_NE(found, nullptr) << place;
    EXPECT_EQ(found->name, entry.name);
    EXPECT_EQ(found->start_line, entry.start_line);
    EXPECT_EQ(gild::find_case(place, "another name", {}), nullptr);
  }
  EXPECT_EQ(locations.of(row("no such case")), "");
}

TEST(CaseLocations, OtherRowsAreFoundByTheirIndex) {
  std::vector<gild::TestEntry> table = {row("a"), row("b"), gild::registered_cases().front(), row("a")};
  // Registered, but changed on its way into the table: the table's row is the one.
  table[2].ignore = true;
  // A second row of one name, told apart by its position.
  table[3].start_line = 7;
  const gild::CaseLocations locations(table);
  EXPECT_EQ(locations.of(table[0]), "t0");
  EXPECT_EQ(locations.of(table[1]), "t1");
  EXPECT_EQ(locations.of(table[2]), "t2");
  EXPECT_EQ(locations.of(table[3]), "t3");
  // A copy changed by the selection (--ignored, say) is still its row's.
  gild::TestEntry selected = table[2];
  selected.ignore = false;
  EXPECT_EQ(locations.of(selected), "t2");
  EXPECT_EQ(gild::find_case("t1", "b", table), &table[1]);
  EXPECT_EQ(gild::find_case("t1", "a", table), nullptr);
  EXPECT_EQ(gild::find_case("t3", "a", table), &table[3]);
  EXPECT_EQ(gild::find_case("t4", "a", table), nullptr);
  for (const char* bad : {"", "t", "x0", "t-1", "t1x", "r99"}) {
    EXPECT_EQ(gild::find_case(bad, "b", table), nullptr) << bad;
  }
}

}  // namespace
