#pragma once
// How a case's process finds its row without building or searching its
// table: the runner names the row by its place, "t<k>" for the k-th row of
// the table given to gild::run_main, "r<k>" for the k-th registered entry in
// the order the registrations list them (gild/registration.hpp). A suite
// that runs its registered cases sorts them into its table at every start;
// the process of one of its cases takes its entry from the registrations
// directly, never sorting. The name travels beside the place, and a row found
// under another name is none.

#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

#include "gild/entry.hpp"

namespace gild {

class CaseLocations {
 public:
  // Every row of `table` by name: "r<k>" for a row equal in every field to
  // a registered entry, else "t<k>"; the first of rows that share a name.
  explicit CaseLocations(std::span<const TestEntry> table);

  // Empty for a name that no row has.
  std::string_view of(std::string_view name) const;

 private:
  std::unordered_map<std::string_view, std::string> places_;
};

// The row at `place` in `table` or the registrations, if it is named `name`.
const TestEntry* find_case(std::string_view place, std::string_view name, std::span<const TestEntry> table);

}  // namespace gild
