#pragma once
// Up to 10,000 trivial cases as a table that the program holds from its start,
// as a suite's own table or its registered cases are: nothing is built when
// a process of the executable starts, so that what the runner does per table
// shows. Named "generated::case_00000" on, each run by a case that does
// nothing.

#include <array>
#include <cstddef>
#include <optional>
#include <span>

#include "gild/gild.hpp"

namespace bench {

inline constexpr std::size_t max_static_cases = 10000;
inline constexpr std::size_t static_name_size = sizeof "generated::case_00000" - 1;

inline void nothing() {}

inline constexpr auto static_names = [] {
  std::array<char, max_static_cases * static_name_size> names{};
  constexpr std::string_view prefix = "generated::case_";
  for (std::size_t i = 0; i < max_static_cases; ++i) {
    char* name = names.data() + i * static_name_size;
    for (std::size_t c = 0; c < prefix.size(); ++c) name[c] = prefix[c];
    std::size_t number = i;
    for (std::size_t digit = static_name_size; digit > prefix.size(); --digit) {
      name[digit - 1] = static_cast<char>('0' + number % 10);
      number /= 10;
    }
  }
  return names;
}();

inline constexpr std::array<gild::TestEntry, max_static_cases> static_entries = [] {
  std::array<gild::TestEntry, max_static_cases> entries{};
  for (std::size_t i = 0; i < max_static_cases; ++i) {
    gild::TestEntry& entry = entries[i];
    entry.name = std::string_view(static_names.data() + i * static_name_size, static_name_size);
    entry.source_path = "bench/static_suite.hpp";
    entry.start_line = 1;
    entry.start_col = 1;
    entry.end_line = 1;
    entry.end_col = 1 + static_name_size;
    entry.run = gild::test<nothing>();
  }
  return entries;
}();

// The first `count` of them (at most max_static_cases).
inline std::span<const gild::TestEntry> static_table(std::size_t count) {
  return std::span(static_entries).first(count < max_static_cases ? count : max_static_cases);
}

// Registers the first `count` of them, each on its own as GILD_TEST does, in
// the process's start-up: call from a static initialiser.
inline void register_static_cases(std::size_t count) {
  static std::array<std::optional<gild::detail::Registration>, max_static_cases> registrations;
  const std::span<const gild::TestEntry> table = static_table(count);
  for (std::size_t i = 0; i < table.size(); ++i) registrations[i].emplace(&table[i], 1);
}

}  // namespace bench
