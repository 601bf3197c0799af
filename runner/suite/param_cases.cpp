// The names and entries of the cases that GILD_TEST_P and GILD_TEST_T make.

#include "gild/param_cases.hpp"

#include <vector>

#include "gild/white_space.hpp"

namespace gild::detail {

TestEntry derived_entry(const TestEntry& base, std::string_view name, EntryFunction run) {
  TestEntry entry = base;
  entry.name = name;
  entry.run = run;
  entry.group_length = base.name.size();
  return entry;
}

void split_type_list(std::string_view list, std::string* names, std::size_t count) {
  std::vector<std::string_view> spelled;
  int depth = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= list.size(); ++i) {
    const char c = i < list.size() ? list[i] : ',';
    if (c == '<' || c == '(' || c == '[' || c == '{') ++depth;
    if (c == '>' || c == ')' || c == ']' || c == '}') --depth;
    if (c == ',' && depth == 0) {
      spelled.push_back(detail::trim_white_space(list.substr(start, i - start)));
      start = i + 1;
    }
  }
  // A list that a macro or an alias hides splits into other parts than the
  // types: then the compiler's names are used.
  if (spelled.size() != count) return;
  for (std::size_t i = 0; i < count; ++i) {
    std::string_view name = spelled[i];
    // A type with commas stands in parentheses, which are not its name.
    if (name.size() >= 2 && name.front() == '(' && name.back() == ')') {
      name = trim_white_space(name.substr(1, name.size() - 2));
    }
    names[i] = std::string(name);
  }
}

}  // namespace gild::detail
