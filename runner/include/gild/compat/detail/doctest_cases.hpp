#pragma once
// The cases of gild/compat/doctest.hpp: a TEST_CASE's name and decorators
// ("name" * doctest::skip()) made into a registered gild case in the test
// suite that encloses it, and the functions that run one. Not API; the
// decorators' names are doctest's.

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "gild/compat/detail/catch2_registration.hpp"
#include "gild/compat/detail/generate_values.hpp"
#include "gild/source_location.hpp"
#include "gild/test_macros.hpp"

// The names are the framework's own, as its users spell them.
// NOLINTBEGIN(readability-identifier-naming)
namespace doctest {

// What a case's decorators say; `name` is the case's text.
struct TestSpec {
  TestSpec(const char* text) : name(text) {}  // NOLINT(google-explicit-constructor)

  std::string_view name;
  bool skip = false;
  bool should_fail = false;
  bool may_fail = false;
  std::optional<double> timeout;
  std::string_view suite;
};

struct skip {
  bool value = true;
  skip() = default;
  explicit skip(bool on) : value(on) {}
};
struct should_fail {
  bool value = true;
  should_fail() = default;
  explicit should_fail(bool on) : value(on) {}
};
struct may_fail {
  bool value = true;
  may_fail() = default;
  explicit may_fail(bool on) : value(on) {}
};
struct timeout {
  double seconds = 0;
  explicit timeout(double limit) : seconds(limit) {}
};
struct description {
  explicit description(const char*) {}
};
struct expected_failures {
  explicit expected_failures(int) {}
};
struct test_suite {
  std::string_view name;
  explicit test_suite(const char* suite) : name(suite) {}
};

inline TestSpec operator*(TestSpec described, skip decorator) {
  described.skip = decorator.value;
  return described;
}
inline TestSpec operator*(TestSpec described, should_fail decorator) {
  described.should_fail = decorator.value;
  return described;
}
inline TestSpec operator*(TestSpec described, may_fail decorator) {
  described.may_fail = decorator.value;
  return described;
}
inline TestSpec operator*(TestSpec described, timeout decorator) {
  described.timeout = decorator.seconds;
  return described;
}
inline TestSpec operator*(TestSpec described, description) { return described; }
inline TestSpec operator*(TestSpec described, expected_failures) { return described; }
inline TestSpec operator*(TestSpec described, test_suite decorator) {
  described.suite = decorator.name;
  return described;
}
template <class Decorator>
TestSpec operator*(const char* name, Decorator decorator) {
  return TestSpec(name) * decorator;
}

}  // namespace doctest

// NOLINTEND(readability-identifier-naming)
namespace gild::detail::compat {

inline doctest::TestSpec doctest_spec(const char* name) { return doctest::TestSpec(name); }
inline doctest::TestSpec doctest_spec(doctest::TestSpec described) { return described; }

// The test suite that TEST_SUITE_BEGIN opened in this file, for the cases
// after it outside any TEST_SUITE block.
struct FileSuite {
  static std::string_view& name() {
    static std::string_view current;
    return current;
  }
};

// A case in test suite `suite` (empty: none) is named "suite::name".
inline CaseDescription doctest_case(const doctest::TestSpec& described, std::string_view suite) {
  CaseDescription made;
  const std::string_view group = !described.suite.empty() ? described.suite : suite;
  if (!group.empty()) made.group.emplace_back(group);
  made.name = std::string(described.name);
  if (described.skip) {
    made.ignore = true;
    made.ignore_reason = "skipped by doctest::skip()";
  }
  if (described.should_fail) made.should_fail = ShouldFail::Mode::Yes;
  return made;
}

// Registers one case per type: "name<int>", "name<std::string>".
template <class Case, class... Types>
struct DoctestTemplateRegistrar {
  DoctestTemplateRegistrar(const CaseDescription& described,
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
    typed.name += "<";
    typed.name += type_name;
    typed.name += ">";
    register_case(std::move(typed), &Case::template gild_doctest_body<T>, where, opening, arguments,
                  name_text);
  }
};

}  // namespace gild::detail::compat
