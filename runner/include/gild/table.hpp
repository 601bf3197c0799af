#pragma once
// Tables of cases made when the program is built:
//
//   constexpr auto tests = gild::table(adds, parses.should_fail("bad input"),
//                                      talks_to_network.ignored("needs network"));
//
// gild::Case is what GILD_TEST and GILD_BENCH (test_macros.hpp) define: one
// TestEntry with setters named after the markings. gild::table takes cases
// and hand-written TestEntry rows, sorts them by name (byte order) and refuses
// two rows with one name at compile time. A suite spread over several files
// joins its files' tables with gild::join_tables.

#include <algorithm>
#include <array>
#include <cstddef>
#include <initializer_list>
#include <span>
#include <string_view>
#include <vector>

#include "gild/case.hpp"
#include "gild/entry.hpp"
#include "gild/source_location.hpp"

namespace gild {

namespace detail {

constexpr const TestEntry& table_row(const Case& row) { return row.entry; }
constexpr const TestEntry& table_row(const TestEntry& row) { return row; }

// Never defined: gild::table calls it, at compile time, for a name that two
// rows share, and the compiler stops there with this name in its message.
void two_cases_in_one_table_have_the_same_name(std::string_view name);

}  // namespace detail

template <class... Rows>
consteval std::array<TestEntry, sizeof...(Rows)> table(const Rows&... rows) {
  std::array<TestEntry, sizeof...(Rows)> entries{detail::table_row(rows)...};
  std::sort(entries.begin(), entries.end(),
            [](const TestEntry& a, const TestEntry& b) { return a.name < b.name; });
  for (std::size_t i = 1; i < entries.size(); ++i) {
    if (entries[i - 1].name == entries[i].name) {
      detail::two_cases_in_one_table_have_the_same_name(entries[i].name);
    }
  }
  return entries;
}

// The rows of several tables in one table, sorted by name. A name found in
// two tables stops the program with a failure on the main thread (status 101).
std::vector<TestEntry> join_tables(std::initializer_list<std::span<const TestEntry>> tables,
                                   SourceLocation where = SourceLocation::current());

}  // namespace gild
