/*
 * Joins case tables into one vector sorted by name, and reports a failure at the caller's position
 * if a name occurs twice.
 */
#include "gild/table.hpp"

#include <algorithm>

#include "gild/debug_text.hpp"
#include "process/failure_report.hpp"

namespace gild {

std::vector<TestEntry> join_tables(std::initializer_list<std::span<const TestEntry>> tables,
                                   SourceLocation where) {
  std::vector<TestEntry> joined;
  for (const std::span<const TestEntry> table : tables) {
    joined.insert(joined.end(), table.begin(), table.end());
  }
  const auto by_name = [](const TestEntry& a, const TestEntry& b) { return a.name < b.name; };
  const auto same_name = [](const TestEntry& a, const TestEntry& b) { return a.name == b.name; };
  std::stable_sort(joined.begin(), joined.end(), by_name);
  // Sorting has put equal names side by side, so comparing neighbours is enough. The first such
  // pair in name order is reported.
  const auto twin = std::adjacent_find(joined.begin(), joined.end(), same_name);
  if (twin != joined.end()) {
    fail_on_main_thread("two tables hold a case named " + quoted_text(twin->name), where);
  }
  return joined;
}

}  // namespace gild
