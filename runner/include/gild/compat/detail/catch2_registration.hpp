#pragma once
// How the compatibility headers register a case: what their macros know of
// it, handed to gild's run-time registration (gild/case_registration.hpp)
// with the position of the case's name in the macro's invocation, out of
// line in the gild::catch2 and gild::doctest libraries, so that a file of
// cases does not compile that header's. Not API.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "gild/entry.hpp"
#include "gild/source_location.hpp"

namespace gild::detail::compat {

// What a compatibility macro knows of one case.
struct CaseDescription {
  std::vector<std::string> group;
  std::string name;
  std::vector<std::string> tags;
  bool serial = false;
  std::vector<std::string> resources;
  bool ignore = false;
  std::optional<std::string> ignore_reason;
  ShouldFail::Mode should_fail = ShouldFail::Mode::No;
};

// Registers the case whose macro the compiler placed at `where`: `opening`
// is the macro's name and its parenthesis, `arguments` the text between
// the parentheses and `name_text` the name's own text (quotes included),
// which the position covers. Out of line, with gild's registration.
void register_case(CaseDescription described, void (*body)(), SourceLocation where, std::string_view opening,
                   std::string_view arguments, std::string_view name_text);

// Registers a case while the program starts.
struct CaseRegistrar {
  CaseRegistrar(CaseDescription described, void (*body)(), SourceLocation where, std::string_view opening,
                std::string_view arguments, std::string_view name_text) {
    register_case(std::move(described), body, where, opening, arguments, name_text);
  }
};

}  // namespace gild::detail::compat
