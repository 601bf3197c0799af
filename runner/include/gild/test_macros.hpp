#pragma once
// Cases without hand-written positions:
//
//   GILD_TEST(adds) { gild::check_eq(1 + 1, 2); }
//   GILD_BENCH(sums) { bencher.iter([] { return 1 + 1; }); }
//
// Each defines a function with the body that follows and a constexpr
// gild::Case named like the case, holding the name, the source file and the
// line and columns of the name, ready for gild::table (table.hpp). Write the
// name right after the opening parenthesis and close it right after the name,
// as above: the compilers report a position inside a macro at the start of
// the invocation (g++) or at its closing parenthesis (clang), and the name's
// columns are counted from there. A benchmark's body sees the timer as
// `bencher`.

#include <cstdint>
#include <string_view>

#include "gild/bench.hpp"
#include "gild/entry.hpp"
#include "gild/source_location.hpp"
#include "gild/table.hpp"

namespace gild::detail {

// The position of the call, which the macros below make from inside their
// expansion.
constexpr SourceLocation invocation_location(SourceLocation where = SourceLocation::current()) {
  return where;
}

#define GILD_DETAIL_INVOCATION_PROBE() ::gild::detail::invocation_location()

// Learns where this compiler puts a position taken inside a macro: the probe
// below stands at column 1 and its closing parenthesis at the probe's length.
// clang-format off
inline constexpr SourceLocation probe_location =
GILD_DETAIL_INVOCATION_PROBE();
// clang-format on
inline constexpr std::uint64_t probe_length = sizeof("GILD_DETAIL_INVOCATION_PROBE()") - 1;
inline constexpr bool macro_position_at_end = probe_location.column() == probe_length;
static_assert(probe_location.column() == 1 || macro_position_at_end,
              "gild: this compiler reports positions inside macros at a place that GILD_TEST "
              "does not know, so it cannot give cases their positions");

// A case made by GILD_TEST or GILD_BENCH: `opening` is the macro's name and
// its parenthesis, `where` the position that the compiler gave inside the
// invocation.
constexpr Case macro_case(std::string_view name, std::string_view opening, EntryFunction run,
                          SourceLocation where) {
  const std::uint64_t column =
      macro_position_at_end ? where.column() - name.size() : where.column() + opening.size();
  return Case{TestEntry{.name = name,
                        .source_path = where.file_name(),
                        .start_line = where.line(),
                        .start_col = column,
                        .end_line = where.line(),
                        .end_col = column + name.size(),
                        .run = run}};
}

}  // namespace gild::detail

#define GILD_TEST(name)                                                                                    \
  static void gild_case_body_##name();                                                                     \
  constexpr ::gild::Case name = ::gild::detail::macro_case(                                                \
      #name, "GILD_TEST(", ::gild::test<&gild_case_body_##name>(), ::gild::detail::invocation_location()); \
  static void gild_case_body_##name()

#define GILD_BENCH(name)                                                                                     \
  static void gild_case_body_##name(::gild::Bencher&);                                                       \
  constexpr ::gild::Case name = ::gild::detail::macro_case(                                                  \
      #name, "GILD_BENCH(", ::gild::bench<&gild_case_body_##name>(), ::gild::detail::invocation_location()); \
  static void gild_case_body_##name([[maybe_unused]] ::gild::Bencher& bencher)
