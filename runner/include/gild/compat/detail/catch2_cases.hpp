#pragma once
// The cases of gild/compat/catch2.hpp: a TEST_CASE's name and tags made into
// a registered gild case, and the functions that run one (a plain body, a
// fixture's, a type's), each run of the body inside a GenerateFrame so that
// GENERATE can choose its value. Not API.

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "gild/compat/detail/catch2_registration.hpp"
#include "gild/compat/detail/generate_values.hpp"
#include "gild/entry.hpp"
#include "gild/source_location.hpp"
#include "gild/test_macros.hpp"

namespace gild::detail::compat {

// "[a][!shouldfail][.]" as its tags: "a", "!shouldfail", ".".
inline std::vector<std::string> catch2_tags(std::string_view text) {
  std::vector<std::string> tags;
  while (true) {
    const auto open = text.find('[');
    if (open == std::string_view::npos) break;
    const auto close = text.find(']', open + 1);
    if (close == std::string_view::npos) break;
    tags.emplace_back(text.substr(open + 1, close - open - 1));
    text.remove_prefix(close + 1);
  }
  return tags;
}

// A case's description from its name and tags, as TEST_CASE takes them. Every tag
// is kept, without its brackets; [serial] makes the case serial and [#name]
// gives it the resource "name". A hidden case ([.], [.name], [!hide]) is
// ignored until asked for; [!shouldfail] must fail.
inline CaseDescription catch2_case(std::string_view name = {}, std::string_view tags = {}) {
  CaseDescription described;
  described.name = std::string(name);
  for (std::string& tag : catch2_tags(tags)) {
    if (tag == "!hide" || (!tag.empty() && tag.front() == '.')) {
      described.ignore = true;
      described.ignore_reason = "hidden by its tag [" + tag + "]";
    } else if (tag == "!shouldfail") {
      described.should_fail = ShouldFail::Mode::Yes;
    } else if (tag == "serial") {
      described.serial = true;
    } else if (tag.size() > 1 && tag.front() == '#') {
      described.resources.push_back(tag.substr(1));
    }
    described.tags.push_back(std::move(tag));
  }
  return described;
}

template <void (*Body)()>
void run_generated() {
  const GenerateFrame frame;
  Body();
}

template <class FixtureCase>
void run_generated_fixture() {
  const GenerateFrame frame;
  run_fixture_case<FixtureCase>();
}

// Registers one case per type: "name - int", "name - std::string".
template <class Case, class... Types>
struct TemplateRegistrar {
  TemplateRegistrar(const CaseDescription& described,
                    const std::initializer_list<std::string_view> type_names, SourceLocation where,
                    std::string_view opening, std::string_view arguments, std::string_view name_text) {
    const std::string_view* type_name = type_names.begin();
    ((add<Types>(described, *type_name++, where, opening, arguments, name_text)), ...);
  }

 private:
  template <class T>
  static void add(const CaseDescription& described, std::string_view type_name, SourceLocation where,
                  std::string_view opening, std::string_view arguments, std::string_view name_text) {
    CaseDescription typed = described;
    typed.name += " - ";
    typed.name += type_name;
    register_case(std::move(typed), &run_generated<&Case::template gild_catch2_body<T>>, where, opening,
                  arguments, name_text);
  }
};

}  // namespace gild::detail::compat
