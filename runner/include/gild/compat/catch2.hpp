#pragma once
// A Catch2 suite under gild, unchanged but for its include line
// (catch2/catch.hpp or catch2/catch_test_macros.hpp from the gild::catch2
// CMake target, which puts this header behind those names):
//
//   #define CATCH_CONFIG_MAIN
//   #include <catch2/catch.hpp>
//
//   TEST_CASE("stack pops what it pushed", "[stack]") {
//     Stack stack;
//     stack.push(1);
//     SECTION("pop") { REQUIRE(stack.pop() == 1); }
//   }
//
// Each TEST_CASE is a gild case named by its text; TEST_CASE_METHOD's too;
// TEMPLATE_TEST_CASE gives one case per type, "name - int". Cases run side by
// side by default: a case that shares something outside itself (a fixed file
// name) takes the tag [serial] (never beside another case) or [#name] (never
// beside another case holding that name). A hidden case ([.], [.tag],
// [!hide]) is ignored until asked for; [!shouldfail] must fail. SECTION is a
// gild section; GENERATE runs the case once per value, as a row of sections
// (gild/compat/detail/generate_values.hpp). A failure's text is gild's, with
// the macro as written. Catch::StringMaker<T>::convert, where a suite
// defines one, is how a T is shown.
//
// Mapped: TEST_CASE, TEST_CASE_METHOD, SCENARIO, GIVEN/WHEN/THEN and their
// AND_ forms, TEMPLATE_TEST_CASE (types in parentheses where they hold a
// comma), SECTION, DYNAMIC_SECTION, REQUIRE and CHECK with their _FALSE,
// _THROWS, _THROWS_AS, _THROWS_WITH, _NOTHROW and _THAT forms,
// STATIC_REQUIRE, the matchers Contains, ContainsSubstring, StartsWith,
// EndsWith, Equals, Matches, WithinAbs, WithinRel and WithinULP with !, &&
// and ||, Approx, GENERATE (GENERATE_COPY, GENERATE_REF) of values, value,
// values, range, from_range, as and table, INFO, UNSCOPED_INFO, CAPTURE,
// FAIL, FAIL_CHECK, SUCCEED, WARN, SKIP, CATCH_CONFIG_MAIN and
// Catch::Session's run.
//
// Not covered: Catch2's command line (its test selection syntax, reporters and -s; the
// command line is gild's, and an unknown option is refused as usual),
// listeners, reporters, benchmarks (BENCHMARK), TEMPLATE_PRODUCT_TEST_CASE,
// TEMPLATE_LIST_TEST_CASE, TEMPLATE_TEST_CASE_METHOD and TEMPLATE_TEST_CASE_SIG
// (each a compile error that names it), generator adapters (take, filter,
// map, repeat, chunk, random), CHECK_NOFAIL, CHECKED_IF/CHECKED_ELSE, the
// [!mayfail] tag, event listeners. The differences in what is mapped:
// UNSCOPED_INFO's message lasts until its scope ends, as INFO's does; the
// arguments of GENERATE are evaluated in every run of the case; WARN's text
// goes into the case's captured output.

#include <ostream>
#include <string>
#include <string_view>
#include <type_traits>

#include "gild/check_failures.hpp"
#include "gild/compat/detail/catch2_approx.hpp"
#include "gild/compat/detail/catch2_cases.hpp"
#include "gild/compat/detail/catch2_checks.hpp"
#include "gild/compat/detail/catch2_generators.hpp"
#include "gild/compat/detail/catch2_macros.hpp"
#include "gild/compat/detail/catch2_matchers.hpp"
#include "gild/compat/detail/generate_values.hpp"
#include "gild/context.hpp"
#include "gild/debug_text.hpp"
#include "gild/expression.hpp"
#include "gild/fail.hpp"
#include "gild/run_options.hpp"
#include "gild/skip.hpp"
#include "gild/source_location.hpp"
#include "gild/test_macros.hpp"

// The names are Catch2's own, as its users spell them.
// NOLINTBEGIN(readability-identifier-naming)
namespace Catch {

// How a suite shows its own type: specialise with a static
// std::string convert(const T&). This one, the default, uses gild's text.
template <class T, class = void>
struct StringMaker {
  using gild_default = void;
  static std::string convert(const T& value) { return ::gild::detail::shown_text(value); }
};

}  // namespace Catch

// A type with a Catch::StringMaker of the suite's shows through it wherever
// gild shows a value.
// clang-format off
template <class T>
  requires(!requires { typename Catch::StringMaker<T>::gild_default; })
struct gild::DebugPrinter<T> {
  // clang-format on
  static std::string text(const T& value) { return Catch::StringMaker<T>::convert(value); }
};

namespace Catch {
namespace Detail {
template <class T>
std::string stringify(const T& value) {
  return StringMaker<std::remove_cvref_t<T>>::convert(value);
}
using Approx = ::gild::detail::compat::Approx;
}  // namespace Detail

using Approx = ::gild::detail::compat::Approx;

// A main of the suite's own: Catch::Session().run(argc, argv) runs the suite
// with gild's command line.
class Session {
 public:
  int applyCommandLine(int argc, char** argv) {
    argc_ = argc;
    argv_ = argv;
    return 0;
  }
  int run(int argc, char** argv) { return ::gild::run_main(argc, argv); }
  int run() { return ::gild::run_main(argc_, argv_); }

 private:
  int argc_ = 0;
  char** argv_ = nullptr;
};

}  // namespace Catch

// NOLINTEND(readability-identifier-naming)

// Catch2 v2 names Approx in the global namespace.
using Catch::Detail::Approx;

#define GILD_DETAIL_CATCH2_WHERE ::gild::detail::invocation_location()

// The cases.
#define GILD_DETAIL_CATCH2_TEST_CASE(id, ...)                                                \
  static void id();                                                                          \
  static const ::gild::detail::compat::CaseRegistrar GILD_DETAIL_COMPAT_CAT(id, _registrar){ \
      ::gild::detail::compat::catch2_case(__VA_ARGS__),                                      \
      &::gild::detail::compat::run_generated<&id>,                                           \
      GILD_DETAIL_CATCH2_WHERE,                                                              \
      "TEST_CASE(",                                                                          \
      #__VA_ARGS__,                                                                          \
      GILD_DETAIL_COMPAT_TEXT(GILD_DETAIL_COMPAT_FIRST(__VA_ARGS__ __VA_OPT__(, ) ""))};     \
  static void id()
#define TEST_CASE(...) \
  GILD_DETAIL_CATCH2_TEST_CASE(GILD_DETAIL_COMPAT_CAT(gild_catch2_case_, __COUNTER__), __VA_ARGS__)

// Names and base classes cannot stand in parentheses.
// NOLINTBEGIN(bugprone-macro-parentheses)
#define GILD_DETAIL_CATCH2_TEST_CASE_METHOD(id, fixture, ...)                                \
  namespace {                                                                                \
  struct id final : fixture {                                                                \
    static constexpr ::std::string_view gild_fixture_name = #fixture;                        \
    void gild_case_body();                                                                   \
  };                                                                                         \
  }                                                                                          \
  static const ::gild::detail::compat::CaseRegistrar GILD_DETAIL_COMPAT_CAT(id, _registrar){ \
      ::gild::detail::compat::catch2_case(__VA_ARGS__),                                      \
      &::gild::detail::compat::run_generated_fixture<id>,                                    \
      GILD_DETAIL_CATCH2_WHERE,                                                              \
      "TEST_CASE_METHOD(" #fixture ", ",                                                     \
      #__VA_ARGS__,                                                                          \
      GILD_DETAIL_COMPAT_TEXT(GILD_DETAIL_COMPAT_FIRST(__VA_ARGS__))};                       \
  void id::gild_case_body()
// NOLINTEND(bugprone-macro-parentheses)
#define TEST_CASE_METHOD(fixture, ...)                                                                \
  GILD_DETAIL_CATCH2_TEST_CASE_METHOD(GILD_DETAIL_COMPAT_CAT(gild_catch2_fixture_case_, __COUNTER__), \
                                      fixture, __VA_ARGS__)

#define GILD_DETAIL_CATCH2_TYPE_TEXT(type) GILD_DETAIL_COMPAT_TEXT(GILD_DETAIL_COMPAT_DEPAREN(type))

#define GILD_DETAIL_CATCH2_TEMPLATE_TEST_CASE(id, name, tags, ...)                                         \
  namespace {                                                                                              \
  struct id {                                                                                              \
    template <class TestType>                                                                              \
    static void gild_catch2_body();                                                                        \
  };                                                                                                       \
  }                                                                                                        \
  static const ::gild::detail::compat::TemplateRegistrar<id, GILD_DETAIL_COMPAT_EACH(                      \
                                                                 GILD_DETAIL_COMPAT_DEPAREN, __VA_ARGS__)> \
      GILD_DETAIL_COMPAT_CAT(id, _registrar){                                                              \
          ::gild::detail::compat::catch2_case(name, tags),                                                 \
          {GILD_DETAIL_COMPAT_EACH(GILD_DETAIL_CATCH2_TYPE_TEXT, __VA_ARGS__)},                            \
          GILD_DETAIL_CATCH2_WHERE,                                                                        \
          "TEMPLATE_TEST_CASE(",                                                                           \
          #name ", " #tags ", " #__VA_ARGS__,                                                              \
          #name};                                                                                          \
  template <class TestType>                                                                                \
  void id::gild_catch2_body()
#define TEMPLATE_TEST_CASE(name, tags, ...)                                                              \
  GILD_DETAIL_CATCH2_TEMPLATE_TEST_CASE(GILD_DETAIL_COMPAT_CAT(gild_catch2_template_case_, __COUNTER__), \
                                        name, tags, __VA_ARGS__)

#define SCENARIO(name, ...) TEST_CASE("Scenario: " name __VA_OPT__(, ) __VA_ARGS__)
#define SCENARIO_METHOD(fixture, name, ...) \
  TEST_CASE_METHOD(fixture, "Scenario: " name __VA_OPT__(, ) __VA_ARGS__)

// Sections; a second argument, Catch2's description, is left unused.
#define GILD_DETAIL_CATCH2_SECTION(id, name) \
  if (const ::gild::detail::compat::CompatSection id{name, GILD_DETAIL_CATCH2_WHERE})
#define SECTION(...)                                                                    \
  GILD_DETAIL_CATCH2_SECTION(GILD_DETAIL_COMPAT_CAT(gild_catch2_section_, __COUNTER__), \
                             GILD_DETAIL_COMPAT_FIRST(__VA_ARGS__))
#define DYNAMIC_SECTION(...)                                     \
  GILD_DETAIL_CATCH2_SECTION(                                    \
      GILD_DETAIL_COMPAT_CAT(gild_catch2_section_, __COUNTER__), \
      ::gild::detail::compat::streamed_text([&](::std::ostream& gild_out) { gild_out << __VA_ARGS__; }))
#define GIVEN(name) SECTION(std::string("    Given: ") + (name))
#define AND_GIVEN(name) SECTION(std::string("And given: ") + (name))
#define WHEN(name) SECTION(std::string("     When: ") + (name))
#define AND_WHEN(name) SECTION(std::string(" And when: ") + (name))
#define THEN(name) SECTION(std::string("     Then: ") + (name))
#define AND_THEN(name) SECTION(std::string("      And: ") + (name))

// GENERATE: one value of the list per run of the case.
#define GENERATE(...)                                                                   \
  ::gild::detail::compat::generated_value(                                              \
      [&] {                                                                             \
        using namespace ::Catch::Generators; /* NOLINT(google-build-using-namespace) */ \
        return ::Catch::Generators::all_values(__VA_ARGS__);                            \
      }(),                                                                              \
      GILD_DETAIL_CATCH2_WHERE)
#define GENERATE_COPY(...) GENERATE(__VA_ARGS__)
#define GENERATE_REF(...) GENERATE(__VA_ARGS__)

// The checks.
#define GILD_DETAIL_CATCH2_CONCLUDE(disposition, verdict) \
  ::gild::detail::conclude(::gild::detail::disposition, verdict, GILD_DETAIL_CATCH2_WHERE)

#define GILD_DETAIL_CATCH2_EXPRESSION(disposition, macro, negate, ...) \
  GILD_DETAIL_CHECK_EXPRESSION(::gild::detail::disposition, macro, negate, __VA_ARGS__)

#define REQUIRE(...) GILD_DETAIL_CATCH2_EXPRESSION(fatal, "REQUIRE", false, __VA_ARGS__)
#define CHECK(...) GILD_DETAIL_CATCH2_EXPRESSION(non_fatal, "CHECK", false, __VA_ARGS__)
#define REQUIRE_FALSE(...) GILD_DETAIL_CATCH2_EXPRESSION(fatal, "REQUIRE_FALSE", true, __VA_ARGS__)
#define CHECK_FALSE(...) GILD_DETAIL_CATCH2_EXPRESSION(non_fatal, "CHECK_FALSE", true, __VA_ARGS__)

#define GILD_DETAIL_CATCH2_THROWS(disposition, macro, ...) \
  GILD_DETAIL_CATCH2_CONCLUDE(                             \
      disposition, ::gild::detail::compat::throws_any(macro "(" #__VA_ARGS__ ")", [&] { __VA_ARGS__; }))
#define REQUIRE_THROWS(...) GILD_DETAIL_CATCH2_THROWS(fatal, "REQUIRE_THROWS", __VA_ARGS__)
#define CHECK_THROWS(...) GILD_DETAIL_CATCH2_THROWS(non_fatal, "CHECK_THROWS", __VA_ARGS__)

#define GILD_DETAIL_CATCH2_THROWS_AS(disposition, macro, expression, ...)                                 \
  GILD_DETAIL_CATCH2_CONCLUDE(disposition, ::gild::detail::compat::throws_as<__VA_ARGS__>(                \
                                               macro "(" #expression ", " #__VA_ARGS__ ")", #__VA_ARGS__, \
                                               [&] { static_cast<void>(expression); }))
#define REQUIRE_THROWS_AS(expression, ...) \
  GILD_DETAIL_CATCH2_THROWS_AS(fatal, "REQUIRE_THROWS_AS", expression, __VA_ARGS__)
#define CHECK_THROWS_AS(expression, ...) \
  GILD_DETAIL_CATCH2_THROWS_AS(non_fatal, "CHECK_THROWS_AS", expression, __VA_ARGS__)

#define GILD_DETAIL_CATCH2_THROWS_WITH(disposition, macro, expression, ...)                 \
  GILD_DETAIL_CATCH2_CONCLUDE(disposition, ::gild::detail::compat::throws_with(             \
                                               macro "(" #expression ", " #__VA_ARGS__ ")", \
                                               [&] { static_cast<void>(expression); }, __VA_ARGS__))
#define REQUIRE_THROWS_WITH(expression, ...) \
  GILD_DETAIL_CATCH2_THROWS_WITH(fatal, "REQUIRE_THROWS_WITH", expression, __VA_ARGS__)
#define CHECK_THROWS_WITH(expression, ...) \
  GILD_DETAIL_CATCH2_THROWS_WITH(non_fatal, "CHECK_THROWS_WITH", expression, __VA_ARGS__)

#define GILD_DETAIL_CATCH2_NOTHROW(disposition, macro, ...) \
  GILD_DETAIL_CATCH2_CONCLUDE(                              \
      disposition, ::gild::detail::compat::throws_nothing(macro "(" #__VA_ARGS__ ")", [&] { __VA_ARGS__; }))
#define REQUIRE_NOTHROW(...) GILD_DETAIL_CATCH2_NOTHROW(fatal, "REQUIRE_NOTHROW", __VA_ARGS__)
#define CHECK_NOTHROW(...) GILD_DETAIL_CATCH2_NOTHROW(non_fatal, "CHECK_NOTHROW", __VA_ARGS__)

#define GILD_DETAIL_CATCH2_THAT(disposition, macro, value, ...)                     \
  GILD_DETAIL_CATCH2_CONCLUDE(disposition, ::gild::detail::compat::matcher_failure( \
                                               macro "(" #value ", " #__VA_ARGS__ ")", value, __VA_ARGS__))
#define REQUIRE_THAT(value, ...) GILD_DETAIL_CATCH2_THAT(fatal, "REQUIRE_THAT", value, __VA_ARGS__)
#define CHECK_THAT(value, ...) GILD_DETAIL_CATCH2_THAT(non_fatal, "CHECK_THAT", value, __VA_ARGS__)

#define STATIC_REQUIRE(...) static_assert(__VA_ARGS__, #__VA_ARGS__)
#define STATIC_CHECK(...) static_assert(__VA_ARGS__, #__VA_ARGS__)

// Messages.
#define GILD_DETAIL_CATCH2_MESSAGE(...) \
  ::gild::detail::compat::streamed_text([&](::std::ostream& gild_out) { gild_out << __VA_ARGS__; })
#define INFO(...)                                                                \
  const ::gild::Context GILD_DETAIL_COMPAT_CAT(gild_catch2_info_, __COUNTER__) { \
    GILD_DETAIL_CATCH2_MESSAGE(__VA_ARGS__)                                      \
  }
#define UNSCOPED_INFO(...) INFO(__VA_ARGS__)
#define GILD_DETAIL_CATCH2_CAPTURED(expression) ::gild::detail::capture_text(#expression, (expression))
#define CAPTURE(...)                                                                \
  const ::gild::Context GILD_DETAIL_COMPAT_CAT(gild_catch2_capture_, __COUNTER__) { \
    ::gild::detail::compat::joined_lines(                                           \
        {GILD_DETAIL_COMPAT_EACH(GILD_DETAIL_CATCH2_CAPTURED, __VA_ARGS__)})        \
  }
#define FAIL(...)                                                                                 \
  ::gild::detail::report_failure(::gild::detail::fatal,                                           \
                                 "failed explicitly: " + GILD_DETAIL_CATCH2_MESSAGE(__VA_ARGS__), \
                                 GILD_DETAIL_CATCH2_WHERE)
#define FAIL_CHECK(...)                                                                           \
  ::gild::detail::report_failure(::gild::detail::non_fatal,                                       \
                                 "failed explicitly: " + GILD_DETAIL_CATCH2_MESSAGE(__VA_ARGS__), \
                                 GILD_DETAIL_CATCH2_WHERE)
#define SUCCEED(...) static_cast<void>(0)
#define WARN(...) ::gild::detail::compat::warn(GILD_DETAIL_CATCH2_MESSAGE(__VA_ARGS__))
#define SKIP(...) ::gild::skip(GILD_DETAIL_CATCH2_MESSAGE(__VA_ARGS__ __VA_OPT__(<<) ""))

// What this header does not map: a compile error that names it.
#define GILD_DETAIL_CATCH2_UNMAPPED(name) \
  static_assert(sizeof(char) == 0,        \
                "gild/compat/catch2.hpp does not map " name "; see the list in its header comment")
#define TEMPLATE_TEST_CASE_METHOD(...) GILD_DETAIL_CATCH2_UNMAPPED("TEMPLATE_TEST_CASE_METHOD")
#define TEMPLATE_PRODUCT_TEST_CASE(...) GILD_DETAIL_CATCH2_UNMAPPED("TEMPLATE_PRODUCT_TEST_CASE")
#define TEMPLATE_LIST_TEST_CASE(...) GILD_DETAIL_CATCH2_UNMAPPED("TEMPLATE_LIST_TEST_CASE")
#define TEMPLATE_TEST_CASE_SIG(...) GILD_DETAIL_CATCH2_UNMAPPED("TEMPLATE_TEST_CASE_SIG")
#define BENCHMARK(...) GILD_DETAIL_CATCH2_UNMAPPED("BENCHMARK")
#define CHECK_NOFAIL(...) GILD_DETAIL_CATCH2_UNMAPPED("CHECK_NOFAIL")
#define CHECKED_IF(...) GILD_DETAIL_CATCH2_UNMAPPED("CHECKED_IF")
#define CHECKED_ELSE(...) GILD_DETAIL_CATCH2_UNMAPPED("CHECKED_ELSE")

#if defined(CATCH_CONFIG_MAIN)
int main(int argc, char** argv) { return ::gild::run_main(argc, argv); }
#endif
