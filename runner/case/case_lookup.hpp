#pragma once
// How a case's process finds its row without building or searching its
// table: the runner names the row by its place, "t<k>" for the k-th row of
// the table given to gild::run_main, "r<k>" for the k-th registered entry in
// the order the registrations list them (gild/registration.hpp). A suite
// that runs its registered cases sorts them into its table at every start;
// the process of one of its cases takes its entry from the registrations
// directly, never sorting. The name travels beside the place, and a row found
// under another name is none. Rows are told apart by more than their names,
// which a table given to run_main may repeat.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

#include "gild/entry.hpp"

namespace gild {

class CaseLocations {
 public:
  // Every row of `table`: "r<k>" for a row equal in every field to a
  // registered entry, else "t<k>".
  explicit CaseLocations(std::span<const TestEntry> table);

  // The place of the row that `entry` was copied from (its name, position
  // and function); empty when no row is.
  std::string_view of(const TestEntry& entry) const;

  struct RowKey {
    std::string_view name;
    std::string_view source_path;
    std::uint64_t start_line = 0;
    std::uint64_t start_col = 0;
    EntryFunction run;
    bool operator==(const RowKey& other) const noexcept;
  };
  struct RowHash {
    std::size_t operator()(const RowKey& key) const noexcept;
  };

 private:
  std::unordered_map<RowKey, std::string, RowHash> places_;
};

// The row at `place` in `table` or the registrations, if it is named `name`.
const TestEntry* find_case(std::string_view place, std::string_view name, std::span<const TestEntry> table);

}  // namespace gild
