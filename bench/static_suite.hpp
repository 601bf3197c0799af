#pragma once
// Up to 10,000 trivial cases as a table that the program holds from its start,
// as a suite's own table or its registered cases are: nothing is built when
// a process of the executable starts, so that what the runner does per table
// shows. Named "generated::case_00000" on, each run by a case that does
// nothing. Made by the compiler within its default limits on constant
// evaluation.

#include <array>
#include <cstddef>
#include <optional>
#include <span>

#include "gild/gild.hpp"

namespace bench {

inline constexpr std::size_t max_static_cases = 10000;
inline constexpr std::size_t static_name_size = sizeof "generated::case_00000" - 1;

inline void nothing() {}

// The names one after another, "generated::case_00000generated::case_00001...",
// spelled out by the preprocessor (the compiler only lays them end to end,
// which no limit on constant evaluation counts), a thousand to a string.
// clang-format off
#define BENCH_NAME(digits) "generated::case_0" digits
#define BENCH_TEN_1(digits)                                                  \
  BENCH_NAME(digits "0") BENCH_NAME(digits "1") BENCH_NAME(digits "2")       \
  BENCH_NAME(digits "3") BENCH_NAME(digits "4") BENCH_NAME(digits "5")       \
  BENCH_NAME(digits "6") BENCH_NAME(digits "7") BENCH_NAME(digits "8")       \
  BENCH_NAME(digits "9")
#define BENCH_TEN_2(digits)                                                  \
  BENCH_TEN_1(digits "0") BENCH_TEN_1(digits "1") BENCH_TEN_1(digits "2")    \
  BENCH_TEN_1(digits "3") BENCH_TEN_1(digits "4") BENCH_TEN_1(digits "5")    \
  BENCH_TEN_1(digits "6") BENCH_TEN_1(digits "7") BENCH_TEN_1(digits "8")    \
  BENCH_TEN_1(digits "9")
#define BENCH_THOUSAND(digit)                                                \
  BENCH_TEN_2(digit "0") BENCH_TEN_2(digit "1") BENCH_TEN_2(digit "2")       \
  BENCH_TEN_2(digit "3") BENCH_TEN_2(digit "4") BENCH_TEN_2(digit "5")       \
  BENCH_TEN_2(digit "6") BENCH_TEN_2(digit "7") BENCH_TEN_2(digit "8")       \
  BENCH_TEN_2(digit "9")
// clang-format on
inline constexpr char static_names_0[] = BENCH_THOUSAND("0");
inline constexpr char static_names_1[] = BENCH_THOUSAND("1");
inline constexpr char static_names_2[] = BENCH_THOUSAND("2");
inline constexpr char static_names_3[] = BENCH_THOUSAND("3");
inline constexpr char static_names_4[] = BENCH_THOUSAND("4");
inline constexpr char static_names_5[] = BENCH_THOUSAND("5");
inline constexpr char static_names_6[] = BENCH_THOUSAND("6");
inline constexpr char static_names_7[] = BENCH_THOUSAND("7");
inline constexpr char static_names_8[] = BENCH_THOUSAND("8");
inline constexpr char static_names_9[] = BENCH_THOUSAND("9");
#undef BENCH_THOUSAND
#undef BENCH_TEN_2
#undef BENCH_TEN_1
#undef BENCH_NAME
inline constexpr std::size_t names_per_string = 1000;
inline constexpr std::array<const char*, 10> static_names = {
    static_names_0, static_names_1, static_names_2, static_names_3, static_names_4,
    static_names_5, static_names_6, static_names_7, static_names_8, static_names_9};
static_assert(sizeof static_names_0 == names_per_string * static_name_size + 1);
static_assert(static_names.size() * names_per_string == max_static_cases);

inline constexpr std::array<gild::TestEntry, max_static_cases> static_entries = [] {
  std::array<gild::TestEntry, max_static_cases> entries{};
  constexpr std::string_view path = "bench/static_suite.hpp";
  constexpr gild::EntryFunction run = gild::test<nothing>();
  for (std::size_t i = 0; i < max_static_cases; ++i) {
    gild::TestEntry& entry = entries[i];
    entry.name = std::string_view(
        static_names[i / names_per_string] + i % names_per_string * static_name_size, static_name_size);
    entry.source_path = path;
    entry.start_line = 1;
    entry.start_col = 1;
    entry.end_line = 1;
    entry.end_col = 1 + static_name_size;
    entry.run = run;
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
