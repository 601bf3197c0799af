#pragma once
// Cases without hand-written positions:
//
//   GILD_TEST(adds) { gild::check_eq(1 + 1, 2); }
//   GILD_TEST(parses_nargs, "parses nargs=ANY arguments") { ... }
//   GILD_BENCH(sums) { bencher.iter([] { return 1 + 1; }); }
//   GILD_GROUP("parser") { GILD_TEST(reads_numbers) { ... } }
//   GILD_TEST_F(TempDir, starts_empty) { gild::check(is_empty(path)); }
//   GILD_TEST_F(TempDir, holds_one, "holds one file", gild::resources("tmp")) { ... }
//   GILD_TEST(writes_config, gild::serial) { ... }
//
// GILD_TEST and GILD_BENCH define a function with the body that follows and
// a constexpr gild::Case named like the case, holding the name (the display
// text when one follows the identifier), the source file and the line and
// columns of the identifier, ready for gild::table (table.hpp). Every case
// also registers itself (registration.hpp), so gild::run_main(argc, argv)
// needs no table. A benchmark's body sees the timer as `bencher`.
//
// GILD_GROUP(text) { ... } puts the cases inside under the name prefix
// "text::" (groups nest: "outer::inner::"); JUnit reports then show the
// group as the case's class name. Marks after a case's name or display text,
// or after a group's text, are gild::serial, gild::resources(...) and
// gild::tags(...) (case_marks.hpp); a group's hold for every case inside.
//
// GILD_TEST_F(Fixture, name): the body is a member function of a class
// derived from Fixture, made afresh for the case on the case's thread: the
// constructor is the set-up, the destructor the tear-down. The case is named
// "Fixture::name", or by the display text that follows the name; a failure in
// set-up or tear-down says so in its message.
// A tear-down that must report a failure uses the expect_ checks (checks.hpp):
// a destructor that throws ends the process.
//
// Write the identifier right after the opening parenthesis and the closing
// parenthesis right after the last argument, on one line, with single spaces
// after commas: the compilers report a position inside a macro at the start
// of the invocation (g++) or at its closing parenthesis (clang), and the
// columns are counted from there. gild_discover_tests checks the sources of
// the suite for that when it is built.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "gild/bench.hpp"
#include "gild/case.hpp"
#include "gild/case_marks.hpp"
#include "gild/context.hpp"
#include "gild/entry.hpp"
#include "gild/registration.hpp"
#include "gild/source_location.hpp"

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

// A case made by one of the macros: `opening` is the macro's name and its
// parenthesis, `arguments` what stands between the parentheses, `identifier`
// the part of it that the columns cover, `where` the position that the
// compiler gave inside the invocation.
constexpr Case macro_case(std::string_view name, std::string_view identifier, std::string_view arguments,
                          std::string_view opening, EntryFunction run, SourceLocation where) {
  // A parenthesised head, (name, "display name"), puts the name one further.
  const std::uint64_t head = !arguments.empty() && arguments.front() == '(' ? 1 : 0;
  const std::uint64_t column =
      (macro_position_at_end ? where.column() - arguments.size() : where.column() + opening.size()) + head;
  return Case{TestEntry{.name = name,
                        .source_path = where.file_name(),
                        .start_line = where.line(),
                        .start_col = column,
                        .end_line = where.line(),
                        .end_col = column + identifier.size(),
                        .run = run}};
}

// A text made when the program is built: the names of grouped cases.
template <std::size_t N>
struct FixedText {
  char text[N + 1] = {};
  constexpr std::string_view view() const { return {text, N}; }
};

template <std::size_t N, std::size_t M>
constexpr FixedText<N + M - 1> join_text(const FixedText<N>& prefix, const char (&name)[M]) {
  FixedText<N + M - 1> joined;
  for (std::size_t i = 0; i < N; ++i) joined.text[i] = prefix.text[i];
  for (std::size_t i = 0; i + 1 < M; ++i) joined.text[N + i] = name[i];
  return joined;
}

template <std::size_t N, std::size_t M>
constexpr FixedText<N + M + 1> group_prefix(const FixedText<N>& outer, const char (&name)[M]) {
  FixedText<N + M + 1> joined;
  const FixedText<N + M - 1> named = join_text(outer, name);
  for (std::size_t i = 0; i + 1 < N + M; ++i) joined.text[i] = named.text[i];
  joined.text[N + M - 1] = ':';
  joined.text[N + M] = ':';
  return joined;
}

// The entry to register; a text where the identifier belongs has none, so
// that the macro's own message stays the one error about it.
constexpr const TestEntry* entry_of(const Case& defined) { return &defined.entry; }
template <std::size_t N>
constexpr const TestEntry* entry_of(const char (&)[N]) {
  return nullptr;
}

constexpr bool is_identifier(std::string_view text) {
  if (text.empty()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const bool letter =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || static_cast<unsigned char>(c) >= 0x80;
    if (!letter && !(i > 0 && c >= '0' && c <= '9')) return false;
  }
  return true;
}

// A fixture case: set-up, body and tear-down on the case's thread.
template <class FixtureCase>
void run_fixture_case() {
  std::optional<FixtureCase> fixture;
  {
    const Context set_up("in the set-up of fixture " + std::string(FixtureCase::gild_fixture_name) +
                         " (its constructor)");
    fixture.emplace();
  }
  fixture->gild_case_body();
  const Context tear_down("in the tear-down of fixture " + std::string(FixtureCase::gild_fixture_name) +
                          " (its destructor)");
  fixture.reset();
}

}  // namespace gild::detail

// The prefix of the cases' names outside any GILD_GROUP; each group declares
// its own in a namespace of its own, which the cases inside find first.
namespace gild_group_scope {
inline constexpr ::gild::detail::FixedText<0> prefix{};
inline constexpr ::gild::detail::Marks<0, 0> marks{};
}  // namespace gild_group_scope

#define GILD_DETAIL_CAT2(a, b) a##b
#define GILD_DETAIL_CAT(a, b) GILD_DETAIL_CAT2(a, b)
#define GILD_DETAIL_FIRST(first, ...) first

#define GILD_DETAIL_CHECK_IDENTIFIER(macro, text)              \
  static_assert(::gild::detail::is_identifier(text), macro     \
                " takes the case's C++ name first, an "        \
                "identifier, not a text: a display name goes " \
                "second, as in " macro "(parses, \"parses a list\")")

#define GILD_DETAIL_CASE_AT(counter, macro, run_kind, arguments, identifier, ...)                            \
  GILD_DETAIL_CHECK_IDENTIFIER(#macro, #identifier);                                                         \
  constexpr auto GILD_DETAIL_CAT(gild_case_name_, counter) = ::gild::detail::join_text(                      \
      gild_group_scope::prefix, ::gild::detail::display_text(#identifier __VA_OPT__(, ) __VA_ARGS__));       \
  constexpr auto GILD_DETAIL_CAT(gild_case_marks_, counter) =                                                \
      ::gild::detail::merge_marks(gild_group_scope::marks __VA_OPT__(, ) __VA_ARGS__);                       \
  constexpr ::gild::Case identifier = ::gild::detail::with_marks(                                            \
      ::gild::detail::macro_case(GILD_DETAIL_CAT(gild_case_name_, counter).view(), #identifier, arguments,   \
                                 #macro "(", ::gild::run_kind<&GILD_DETAIL_CAT(gild_case_body_, counter)>(), \
                                 ::gild::detail::invocation_location()),                                     \
      GILD_DETAIL_CAT(gild_case_marks_, counter));                                                           \
  static const ::gild::detail::Registration GILD_DETAIL_CAT(gild_registration_, counter) {                   \
    ::gild::detail::entry_of(identifier), 1                                                                  \
  }

#define GILD_DETAIL_TEST_AT(counter, arguments, identifier, ...)                     \
  static void GILD_DETAIL_CAT(gild_case_body_, counter)();                           \
  GILD_DETAIL_CASE_AT(counter, GILD_TEST, test, arguments, identifier, __VA_ARGS__); \
  static void GILD_DETAIL_CAT(gild_case_body_, counter)()

#define GILD_DETAIL_BENCH_AT(counter, arguments, identifier, ...)                      \
  static void GILD_DETAIL_CAT(gild_case_body_, counter)(::gild::Bencher&);             \
  GILD_DETAIL_CASE_AT(counter, GILD_BENCH, bench, arguments, identifier, __VA_ARGS__); \
  static void GILD_DETAIL_CAT(gild_case_body_, counter)([[maybe_unused]] ::gild::Bencher & bencher)

// GILD_TEST(identifier) or GILD_TEST(identifier, "display name")
#define GILD_TEST(...) GILD_DETAIL_TEST_AT(__COUNTER__, #__VA_ARGS__, __VA_ARGS__)
// GILD_BENCH(identifier) or GILD_BENCH(identifier, "display name")
#define GILD_BENCH(...) GILD_DETAIL_BENCH_AT(__COUNTER__, #__VA_ARGS__, __VA_ARGS__)

#define GILD_DETAIL_GROUP_AT(space, ...)                                                      \
  namespace space {                                                                           \
  constexpr auto gild_outer_prefix = gild_group_scope::prefix;                                \
  constexpr auto gild_outer_marks = gild_group_scope::marks;                                  \
  namespace gild_group_scope {                                                                \
  constexpr auto prefix =                                                                     \
      ::gild::detail::group_prefix(space::gild_outer_prefix, GILD_DETAIL_FIRST(__VA_ARGS__)); \
  constexpr auto marks = ::gild::detail::merge_marks(space::gild_outer_marks, __VA_ARGS__);   \
  }                                                                                           \
  }                                                                                           \
  namespace space

// GILD_GROUP("name") { cases... } or GILD_GROUP("name", marks...) { cases... }
#define GILD_GROUP(...) GILD_DETAIL_GROUP_AT(GILD_DETAIL_CAT(gild_group_, __COUNTER__), __VA_ARGS__)

// Names, base classes and declarators cannot stand in parentheses.
// NOLINTBEGIN(bugprone-macro-parentheses)
#define GILD_DETAIL_TEST_F_AT(counter, arguments, fixture, name, ...)                                      \
  GILD_DETAIL_CHECK_IDENTIFIER("GILD_TEST_F", #name);                                                      \
  namespace {                                                                                              \
  struct GILD_DETAIL_CAT(gild_fixture_case_, counter) final : fixture {                                    \
    static constexpr ::std::string_view gild_fixture_name = #fixture;                                      \
    void gild_case_body();                                                                                 \
  };                                                                                                       \
  }                                                                                                        \
  constexpr auto GILD_DETAIL_CAT(gild_case_name_, counter) = ::gild::detail::join_text(                    \
      gild_group_scope::prefix,                                                                            \
      ::gild::detail::display_text(#fixture "::" #name __VA_OPT__(, ) __VA_ARGS__));                       \
  constexpr auto GILD_DETAIL_CAT(gild_case_marks_, counter) =                                              \
      ::gild::detail::merge_marks(gild_group_scope::marks __VA_OPT__(, ) __VA_ARGS__);                     \
  constexpr ::gild::Case GILD_DETAIL_CAT(gild_fixture_entry_, counter) = ::gild::detail::with_marks(       \
      ::gild::detail::macro_case(                                                                          \
          GILD_DETAIL_CAT(gild_case_name_, counter).view(), GILD_DETAIL_F_SPAN(fixture, name), arguments,  \
          "GILD_TEST_F(",                                                                                  \
          ::gild::test<&::gild::detail::run_fixture_case<GILD_DETAIL_CAT(gild_fixture_case_, counter)>>(), \
          ::gild::detail::invocation_location()),                                                          \
      GILD_DETAIL_CAT(gild_case_marks_, counter));                                                         \
  static const ::gild::detail::Registration GILD_DETAIL_CAT(gild_registration_, counter){                  \
      &GILD_DETAIL_CAT(gild_fixture_entry_, counter).entry, 1};                                            \
  void GILD_DETAIL_CAT(gild_fixture_case_, counter)::gild_case_body()

// NOLINTEND(bugprone-macro-parentheses)

// The columns a fixture case's position covers: "Fixture, name".
#define GILD_DETAIL_F_SPAN(fixture, name) #fixture ", " #name

// GILD_TEST_F(Fixture, name), GILD_TEST_F(Fixture, name, "display name", marks...)
#define GILD_TEST_F(...) GILD_DETAIL_TEST_F_AT(__COUNTER__, #__VA_ARGS__, __VA_ARGS__)
