#pragma once
// One case made by code other than the GILD_ macros (a compatibility header's
// macro, a generator of cases), registered while the program starts:
//
//   static const gild::TestEntry& parses_quoted = gild::detail::register_case({
//       .group = {"parser"},
//       .name = "reads a [quoted] list",
//       .tags = {"fast"},
//       .where = gild::SourceLocation::current(),
//       .body = [] { gild::check_eq(parse("[a]").size(), 1u); },
//   });
//
// The case is named by its group path and its name, each group followed by
// "::" ("parser::reads a [quoted] list"); the name is free text, the groups
// are the JUnit class name as GILD_GROUP's are. The marks are those of
// GILD_TEST's (case_marks.hpp): `serial`, `resources`, `tags`. `body` runs on
// the case's thread as a GILD_TEST's body does and may hold what it needs (a
// fixture's factory, a parameter's value): it is kept, with the texts, for
// the program's life. Its failures are exceptions, as every check's are. The
// position is that of the case's name: `where`, and for its end `name_width`
// columns further (the name's length when none is given).
//
// Call it before gild::run_main hands over (static initialisers, or main
// before run_main), from one thread: it does not lock. Two cases of one name
// stop the run as two GILD_TESTs of one name do.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "gild/entry.hpp"
#include "gild/source_location.hpp"

namespace gild::detail {

struct CaseRegistration {
  std::vector<std::string> group{};
  std::string name{};
  std::vector<std::string> tags{};
  bool serial = false;
  std::vector<std::string> resources{};
  ShouldFail::Mode should_fail = ShouldFail::Mode::No;
  // With ShouldFail::Mode::YesWithText: the text the failure must contain.
  std::string should_fail_text{};
  bool ignore = false;
  // Shown when the case is reported ignored; none leaves the plain word.
  std::optional<std::string> ignore_reason{};
  // Selects the case's time limits and its JUnit class name when it has no
  // group.
  TestKind kind = TestKind::Unit;
  SourceLocation where{};
  std::optional<std::uint64_t> name_width{};
  std::function<void()> body{};
};

// Registers the case and returns its entry, kept for the program's life.
const TestEntry& register_case(CaseRegistration registration);

}  // namespace gild::detail
