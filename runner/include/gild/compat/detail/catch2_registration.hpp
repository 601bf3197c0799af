#pragma once
// How the compatibility headers register a case whose name is made while the
// program starts (a free-text name, a name with a type's text after it):
// each case's entry and its name are kept in lists that live as long as the
// program, and each entry is put on gild's list of registered cases
// (gild/registration.hpp). Not API.

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "gild/entry.hpp"
#include "gild/registration.hpp"
#include "gild/source_location.hpp"
#include "gild/test_macros.hpp"

namespace gild::detail::compat {

// What a compatibility macro knows of one case.
struct CaseSpec {
  std::string name;
  bool ignore = false;
  std::optional<std::string> ignore_message;
  ShouldFail should_fail{};
  TestFunction run = nullptr;
  // The position of the case's name: its line and its first and last
  // column.
  std::string_view file;
  std::uint64_t line = 0;
  std::uint64_t start_col = 0;
  std::uint64_t end_col = 0;
};

struct RegisteredCases {
  std::deque<std::string> texts;
  std::deque<TestEntry> entries;
  std::deque<Registration> registrations;
};

inline RegisteredCases& registered_cases() {
  static RegisteredCases cases;
  return cases;
}

inline void register_case(CaseSpec spec) {
  RegisteredCases& cases = registered_cases();
  const std::string_view name = cases.texts.emplace_back(std::move(spec.name));
  std::optional<std::string_view> ignore_message;
  if (spec.ignore_message) ignore_message = cases.texts.emplace_back(std::move(*spec.ignore_message));
  const TestEntry& entry = cases.entries.emplace_back(TestEntry{.name = name,
                                                                .ignore = spec.ignore,
                                                                .ignore_message = ignore_message,
                                                                .source_path = spec.file,
                                                                .start_line = spec.line,
                                                                .start_col = spec.start_col,
                                                                .end_line = spec.line,
                                                                .end_col = spec.end_col,
                                                                .should_fail = spec.should_fail,
                                                                .run = EntryFunction{spec.run, nullptr}});
  cases.registrations.emplace_back(&entry, 1);
}

// Where a case's name stands: `where` is the position the compiler gave
// inside the macro's invocation, `opening` the macro's name and its
// parenthesis, `arguments` the text between the parentheses and `name_text`
// the name's own text (quotes included).
inline void place_case(CaseSpec& spec, SourceLocation where, std::string_view opening,
                       std::string_view arguments, std::string_view name_text) {
  spec.file = where.file_name();
  spec.line = where.line();
  spec.start_col =
      macro_position_at_end ? where.column() - arguments.size() : where.column() + opening.size();
  spec.end_col = spec.start_col + name_text.size();
}

}  // namespace gild::detail::compat
