/*
 * Gives each table row a short text place and turns such a place back into its row. The
 * CaseLocations constructor numbers the registered entries in walking order, then maps each row to
 * that number or to its index in the table; of() reads the map. find_case repeats the walk from
 * the text, so both sides must see the same registrations in the same order. The map's keys borrow
 * their text, which must outlive it.
 */
#include "case/case_lookup.hpp"

#include <charconv>
#include <cstdint>
#include <functional>
#include <optional>

#include "gild/registration.hpp"

namespace gild {
namespace {

// Also compares what RowKey leaves out, such as the ignore and should-fail settings: a row whose
// key matches a registered entry but whose settings differ must keep its table place.
bool same_row(const TestEntry& a, const TestEntry& b) {
  return a.name == b.name && a.ignore == b.ignore && a.ignore_message == b.ignore_message &&
         a.source_path == b.source_path && a.start_line == b.start_line && a.start_col == b.start_col &&
         a.end_line == b.end_line && a.end_col == b.end_col && a.should_fail.mode == b.should_fail.mode &&
         a.should_fail.expected_text == b.should_fail.expected_text &&
         a.expect_build_failure == b.expect_build_failure && a.build_only == b.build_only &&
         a.test_kind == b.test_kind && a.run.test == b.run.test && a.run.bench == b.run.bench &&
         a.run.test_with_data == b.run.test_with_data && a.run.data == b.run.data;
}

// The whole text has to be the number: "12" gives 12, while "12x", an empty text or an overflowing
// number gives nothing.
std::optional<std::size_t> index_in(std::string_view digits) {
  std::size_t index = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), index);
  if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  return index;
}

// The k-th registered entry; the walk goes over the registrations, each of
// which holds a case or a few, never over the entries themselves.
const TestEntry* registered_entry(std::size_t index) {
  for (const detail::Registration* at = detail::newest_registration(); at != nullptr; at = at->next()) {
    if (index < at->count()) return at->entries() + index;
    // With registrations of 2 and 3 entries, index 4 becomes 2 here and picks the last entry of
    // the second.
    index -= at->count();
  }
  return nullptr;
}

CaseLocations::RowKey key_of(const TestEntry& entry) {
  return {entry.name, entry.source_path, entry.start_line, entry.start_col, entry.run};
}

}  // namespace

bool CaseLocations::RowKey::operator==(const RowKey& other) const noexcept {
  return name == other.name && source_path == other.source_path && start_line == other.start_line &&
         start_col == other.start_col && run.test == other.run.test && run.bench == other.run.bench &&
         run.test_with_data == other.run.test_with_data && run.data == other.run.data;
}

// Covers part of the key, which is enough: equal keys hash alike, and operator== separates rows
// that differ in path or function.
std::size_t CaseLocations::RowHash::operator()(const RowKey& key) const noexcept {
  std::size_t hash = std::hash<std::string_view>()(key.name);
  hash = hash * 31 + std::hash<std::uint64_t>()(key.start_line);
  return hash * 31 + std::hash<std::uint64_t>()(key.start_col);
}

CaseLocations::CaseLocations(std::span<const TestEntry> table) {
  // The registered entries, where the table's rows are looked up.
  std::unordered_map<RowKey, std::pair<std::size_t, const TestEntry*>, RowHash> registered;
  std::size_t ordinal = 0;
  for (const detail::Registration* at = detail::newest_registration(); at != nullptr; at = at->next()) {
    for (std::size_t i = 0; i < at->count(); ++i) {
      // The ordinal advances even when the key is already present, so a duplicate still uses up
      // its number and later ones stay in step with registered_entry.
      registered.try_emplace(key_of(at->entries()[i]), ordinal++, at->entries() + i);
    }
  }
  places_.reserve(table.size());
  for (std::size_t i = 0; i < table.size(); ++i) {
    const TestEntry& row = table[i];
    const auto found = registered.find(key_of(row));
    const bool is_registered = found != registered.end() && same_row(*found->second.second, row);
    // Appended piece by piece: g++ 12 at -O3 takes a concatenation with a
    // literal for an overlapping copy.
    std::string place(1, is_registered ? 'r' : 't');
    place += std::to_string(is_registered ? found->second.first : i);
    places_.try_emplace(key_of(row), std::move(place));
  }
}

// The view points into places_ and is valid as long as this object lives.
std::string_view CaseLocations::of(const TestEntry& entry) const {
  const auto found = places_.find(key_of(entry));
  return found != places_.end() ? std::string_view(found->second) : std::string_view();
}

const TestEntry* find_case(std::string_view place, std::string_view name, std::span<const TestEntry> table) {
  // Must come before substr(1), which throws on an empty view.
  if (place.empty()) return nullptr;
  const std::optional<std::size_t> index = index_in(place.substr(1));
  if (!index) return nullptr;
  const TestEntry* found = nullptr;
  if (place[0] == 'r') found = registered_entry(*index);
  if (place[0] == 't' && *index < table.size()) found = &table[*index];
  return found != nullptr && found->name == name ? found : nullptr;
}

}  // namespace gild
