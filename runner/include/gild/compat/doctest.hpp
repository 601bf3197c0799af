/*
 * Turns doctest's macros into static registrar objects and gild checks. A case macro declares a
 * body, reads the name and decorators through doctest_spec, picks a suite and hands the lot to
 * register_case while statics are initialised; run_main then gets the command line, from the main
 * here or from doctest::Context. Inside a body, a check macro builds a verdict and passes it to
 * conclude with a disposition, while the WARN forms pass theirs to warn. The file suite's name is
 * shared state set by static initialisers too, so the order of the macros in a source file decides
 * which suite a case joins.
 */
#pragma once
// A doctest suite under gild, unchanged but for its include line
// (doctest/doctest.h from the gild::doctest CMake target, which puts this
// header behind that name):
//
//   #define DOCTEST_CONFIG_IMPLEMENT_WITH_MAIN
//   #include <doctest/doctest.h>
//
//   TEST_SUITE("stack") {
//     TEST_CASE("pops what it pushed") {
//       Stack stack;
//       stack.push(1);
//       SUBCASE("pop") { CHECK_EQ(stack.pop(), 1); }
//     }
//   }
//
// Each TEST_CASE is a gild case named by its text, inside a test suite
// "suite::name" (the suite is the case's group, its JUnit class name);
// TEST_CASE_TEMPLATE gives one case per type, "name<int>". Cases run side by
// side by default. SUBCASE is a gild section. A failure's text is gild's,
// with the macro as written. doctest::StringMaker<T>::convert, where a suite
// defines one, is how a T is shown. The decorators: skip (the case is
// ignored until asked for), should_fail (it must fail), test_suite;
// description and expected_failures are taken and left unused.
//
// Mapped: TEST_CASE, TEST_CASE_FIXTURE, TEST_CASE_TEMPLATE, TEST_SUITE,
// TEST_SUITE_BEGIN, TEST_SUITE_END, SUBCASE; CHECK, REQUIRE and WARN with
// their _FALSE, _EQ, _NE, _LT, _GT, _LE, _GE, _UNARY, _UNARY_FALSE, _THROWS,
// _THROWS_AS, _THROWS_WITH, _THROWS_WITH_AS, _NOTHROW and _MESSAGE forms;
// doctest::Approx; INFO, CAPTURE, MESSAGE, FAIL, FAIL_CHECK;
// DOCTEST_CONFIG_IMPLEMENT_WITH_MAIN and a main of the suite's own with a
// doctest::Context; every macro under its DOCTEST_ name too.
//
// Not covered: doctest's command line (-tc, -ts, -sf and the rest: the
// command line is gild's, and an unknown option is refused as usual),
// reporters, listeners, TEST_CASE_TEMPLATE_DEFINE/_INVOKE/_APPLY,
// SCENARIO_TEMPLATE, REGISTER_EXCEPTION_TRANSLATOR, CHECK_THROWS_WITH with a
// matcher, assertions outside a case (each a compile error that names it
// where it is a macro). The differences in what is mapped: may_fail runs the
// case as any other (a failure fails it); timeout is taken and its limit not
// kept (the case has the run's time limits); WARN and MESSAGE write into the
// case's captured output.

#include <string>
#include <string_view>

#include "gild/check_failures.hpp"
#include "gild/compare.hpp"
#include "gild/compat/detail/catch2_approx.hpp"
#include "gild/compat/detail/catch2_checks.hpp"
#include "gild/compat/detail/catch2_macros.hpp"
#include "gild/compat/detail/doctest_cases.hpp"
#include "gild/compat/detail/doctest_text.hpp"
#include "gild/compat/detail/generate_values.hpp"
#include "gild/context.hpp"
#include "gild/expression.hpp"
#include "gild/run_options.hpp"
#include "gild/source_location.hpp"
#include "gild/test_macros.hpp"

// The names are doctest's own, as its users spell them.
// NOLINTBEGIN(readability-identifier-naming)
namespace doctest {

using Approx = ::gild::detail::compat::Approx;

// A main of the suite's own: doctest::Context's run runs the suite with
// gild's command line.
class Context {
 public:
  // Keeps the pointer and not a copy of the arguments, so the array must live until run has
  // returned. With no arguments, run hands on 0 and a null pointer.
  explicit Context(int argc = 0, const char* const* argv = nullptr) : argc_(argc), argv_(argv) {}
  // Replaces what the constructor or an earlier call stored; nothing is merged. It has to come
  // before run to have an effect.
  void applyCommandLine(int argc, const char* const* argv) {
    argc_ = argc;
    argv_ = argv;
  }
  // A template so that a call with a number, a bool or a text compiles alike. The value is
  // dropped: run passes on the command line and nothing else.
  template <class Value>
  void setOption(const char*, Value) {}
  // Stores nothing, so a filter set in code does not narrow the run; clearFilters has nothing to
  // undo for the same reason.
  void addFilter(const char*, const char*) {}
  void clearFilters() {}
  // The result is run_main's, for the suite's main to return or to combine with a status of its
  // own.
  int run() { return ::gild::run_main(argc_, argv_); }
  // Constant, so the usual "if (context.shouldExit()) return result;" after run falls through to
  // the rest of the suite's main.
  bool shouldExit() const noexcept { return false; }

 private:
  // The pair is read by run alone, as the last constructor or applyCommandLine call left it.
  int argc_;
  const char* const* argv_;
};

}  // namespace doctest
// NOLINTEND(readability-identifier-naming)

// The test suite outside any TEST_SUITE block: the one TEST_SUITE_BEGIN
// opened in this file, if any.
namespace gild_doctest_suite_scope {
// The fallback that unqualified lookup finds at file level. A TEST_SUITE block declares a
// namespace and a variable of the same names inside its own namespace, which hide this one for the
// cases in the block. Without this definition, a case outside a block would not compile.
inline constexpr std::string_view name{};
}  // namespace gild_doctest_suite_scope

// A macro and not a helper function, so that the call is expanded in the user's own line of code.
#define GILD_DETAIL_DOCTEST_WHERE ::gild::detail::invocation_location()
// The scope's name is left unqualified on purpose: it resolves where the case stands, to the
// innermost TEST_SUITE. In a block "stack" the result is "stack", whatever TEST_SUITE_BEGIN said;
// outside a block the name is empty and the file suite is read. Nested blocks are not joined: a
// case in "b" inside "a" gets "b". The file suite is read when the registrar is initialised, not
// when the code is compiled.
#define GILD_DETAIL_DOCTEST_SUITE                                                     \
  (gild_doctest_suite_scope::name.empty() ? ::gild::detail::compat::FileSuite::name() \
                                          : gild_doctest_suite_scope::name)

// The body is declared first because the registrar takes its address, and the macro ends in the
// function's head so that the user's braces become its body. The argument list is used once as
// code, where "name" * skip() goes through doctest's operator*, and twice as text: for
// TEST_CASE("pops") both texts are "pops" with its quotes, and the name begins right after the
// opening.
#define GILD_DETAIL_DOCTEST_TEST_CASE(id, ...)                                                \
  static void id();                                                                           \
  static const ::gild::detail::compat::CaseRegistrar GILD_DETAIL_COMPAT_CAT(id, _registrar){  \
      ::gild::detail::compat::doctest_case(::gild::detail::compat::doctest_spec(__VA_ARGS__), \
                                           GILD_DETAIL_DOCTEST_SUITE),                        \
      &id,                                                                                    \
      GILD_DETAIL_DOCTEST_WHERE,                                                              \
      "TEST_CASE(",                                                                           \
      #__VA_ARGS__,                                                                           \
      #__VA_ARGS__};                                                                          \
  static void id()
// The counter is read here, once, and passed down as id. Read inside the inner macro, it would
// give a new number at each use; this way gild_doctest_case_7 is declared, registered by
// gild_doctest_case_7_registrar and defined under one name.
#define DOCTEST_TEST_CASE(...) \
  GILD_DETAIL_DOCTEST_TEST_CASE(GILD_DETAIL_COMPAT_CAT(gild_doctest_case_, __COUNTER__), __VA_ARGS__)

// Names and base classes cannot stand in parentheses.
// NOLINTBEGIN(bugprone-macro-parentheses)
#define GILD_DETAIL_DOCTEST_TEST_CASE_FIXTURE(id, fixture, ...)                               \
  namespace {                                                                                 \
  struct id final : fixture {                                                                 \
    static constexpr ::std::string_view gild_fixture_name = #fixture;                         \
    void gild_case_body();                                                                    \
  };                                                                                          \
  }                                                                                           \
  static const ::gild::detail::compat::CaseRegistrar GILD_DETAIL_COMPAT_CAT(id, _registrar){  \
      ::gild::detail::compat::doctest_case(::gild::detail::compat::doctest_spec(__VA_ARGS__), \
                                           GILD_DETAIL_DOCTEST_SUITE),                        \
      &::gild::detail::run_fixture_case<id>,                                                  \
      GILD_DETAIL_DOCTEST_WHERE,                                                              \
      "TEST_CASE_FIXTURE(" #fixture ", ",                                                     \
      #__VA_ARGS__,                                                                           \
      #__VA_ARGS__};                                                                          \
  void id::gild_case_body()
// The body becomes a member of a struct derived from the fixture, so it reaches the fixture's
// public and protected members by name. The struct sits in an unnamed namespace because the
// counter can reach the same number in two source files. The opening includes the fixture's text,
// as in "TEST_CASE_FIXTURE(Db, ", so that the name's position is counted from behind it. The
// fixture ends at the first bare comma; a template with two arguments needs an alias.
#define DOCTEST_TEST_CASE_FIXTURE(fixture, ...)                                                          \
  GILD_DETAIL_DOCTEST_TEST_CASE_FIXTURE(GILD_DETAIL_COMPAT_CAT(gild_doctest_fixture_case_, __COUNTER__), \
                                        fixture, __VA_ARGS__)

// Two steps, so that the parentheses round a type are taken off before it is made into text. A
// type with a comma in it, such as (std::map<int, int>), is given in parentheses to stay one macro
// argument.
#define GILD_DETAIL_DOCTEST_TYPE_TEXT(type) GILD_DETAIL_COMPAT_TEXT(GILD_DETAIL_COMPAT_DEPAREN(type))
// The body is a static member template of a struct because a function template cannot itself be a
// template argument; the registrar takes the struct and picks the body for each type. The type
// list is expanded twice, as types and as texts, and the registrar pairs them by position, so both
// must keep the same order. TEST_CASE_TEMPLATE("fits", T, int, char) registers "fits<int>" and
// "fits<char>", both at the position of "fits".
#define GILD_DETAIL_DOCTEST_TEST_CASE_TEMPLATE(id, name, type, ...)                        \
  namespace {                                                                              \
  struct id {                                                                              \
    template <class type>                                                                  \
    static void gild_doctest_body();                                                       \
  };                                                                                       \
  }                                                                                        \
  static const ::gild::detail::compat::DoctestTemplateRegistrar<                           \
      id, GILD_DETAIL_COMPAT_EACH(GILD_DETAIL_COMPAT_DEPAREN, __VA_ARGS__)>                \
      GILD_DETAIL_COMPAT_CAT(id, _registrar){                                              \
          ::gild::detail::compat::doctest_case(::gild::detail::compat::doctest_spec(name), \
                                               GILD_DETAIL_DOCTEST_SUITE),                 \
          {GILD_DETAIL_COMPAT_EACH(GILD_DETAIL_DOCTEST_TYPE_TEXT, __VA_ARGS__)},           \
          GILD_DETAIL_DOCTEST_WHERE,                                                       \
          "TEST_CASE_TEMPLATE(",                                                           \
          #name ", " #type ", " #__VA_ARGS__,                                              \
          #name};                                                                          \
  template <class type>                                                                    \
  void id::gild_doctest_body()
#define DOCTEST_TEST_CASE_TEMPLATE(name, type, ...)                                                        \
  GILD_DETAIL_DOCTEST_TEST_CASE_TEMPLATE(GILD_DETAIL_COMPAT_CAT(gild_doctest_template_case_, __COUNTER__), \
                                         name, type, __VA_ARGS__)

// Opens the namespace once to hold the suite's name and again at the end, so that the user's
// braces become its second part. The name is constexpr, so the suite has to be a constant such as
// a string literal. As a namespace, the block can stand at file level or in another namespace, but
// not in a function or a class.
#define GILD_DETAIL_DOCTEST_TEST_SUITE(space, suite) \
  namespace space {                                  \
  namespace gild_doctest_suite_scope {               \
  inline constexpr std::string_view name{suite};     \
  }                                                  \
  }                                                  \
  namespace space
// The namespace's name is needed twice and must match, hence one reading of the counter here.
#define DOCTEST_TEST_SUITE(suite) \
  GILD_DETAIL_DOCTEST_TEST_SUITE(GILD_DETAIL_COMPAT_CAT(gild_doctest_suite_, __COUNTER__), suite)
// NOLINTEND(bugprone-macro-parentheses)

#define GILD_DETAIL_DOCTEST_SET_FILE_SUITE(id, suite) \
  static const bool id = (::gild::detail::compat::FileSuite::name() = (suite), true)
// A declaration whose initialiser makes the assignment through the comma operator; the bool itself
// carries no meaning. Statics of one source file are initialised in the order they are written, so
// the registrars below this line see the new name and those above it do not. The name is kept as a
// string_view: the text must outlive the registrations, as a literal does. The user writes the
// closing semicolon.
#define DOCTEST_TEST_SUITE_BEGIN(suite) \
  GILD_DETAIL_DOCTEST_SET_FILE_SUITE(GILD_DETAIL_COMPAT_CAT(gild_doctest_suite_begin_, __COUNTER__), suite)
// Assigns over the current name and does not go back to an earlier one: after a begin of "a", a
// begin of "b" and one end, "a" is not in force again.
#define DOCTEST_TEST_SUITE_END() \
  GILD_DETAIL_DOCTEST_SET_FILE_SUITE(GILD_DETAIL_COMPAT_CAT(gild_doctest_suite_end_, __COUNTER__), "")

// The section is declared in the if's condition, so it lives until the end of the block under it,
// and its destructor then closes the value sections opened inside before the section itself. If
// the section is not entered in this run, the block is skipped and the object is still destroyed.
// The counter gives nested subcases different variable names, so an inner one does not shadow the
// outer.
#define DOCTEST_SUBCASE(name)                                             \
  if (const ::gild::detail::compat::CompatSection GILD_DETAIL_COMPAT_CAT( \
          gild_doctest_subcase_, __COUNTER__){name, GILD_DETAIL_DOCTEST_WHERE})

// The checks.
#define GILD_DETAIL_DOCTEST_CONCLUDE(disposition, verdict) \
  ::gild::detail::conclude(::gild::detail::disposition, verdict, GILD_DETAIL_DOCTEST_WHERE)

// A verdict that tests true holds something to report, which goes to warn; conclude is not called,
// so the case does not fail by it. The do-while makes the whole a single statement, usable under
// an if without braces.
#define GILD_DETAIL_DOCTEST_WARN_IF(verdict)                                                                 \
  do {                                                                                                       \
    if (const ::gild::detail::Verdict gild_warning = (verdict)) ::gild::detail::compat::warn(*gild_warning); \
  } while (false)

// The disposition arrives as a bare word and is qualified here, so a suite's own variable called
// fatal is not picked up by mistake. `negate` is true for the _FALSE forms, and `macro` is the
// name to show in a failure.
#define GILD_DETAIL_DOCTEST_EXPRESSION(disposition, macro, negate, ...) \
  GILD_DETAIL_CHECK_EXPRESSION(::gild::detail::disposition, macro, negate, __VA_ARGS__)
// The compiler's parentheses warnings are turned off for the decomposed expression alone and
// restored within the same block; a missing restore would leave them off for the user's code
// below.
#define GILD_DETAIL_DOCTEST_WARN_EXPRESSION(macro, negate, ...)                                 \
  do {                                                                                          \
    GILD_DETAIL_SUPPRESS_PARENTHESES_WARNINGS                                                   \
    GILD_DETAIL_DOCTEST_WARN_IF(                                                                \
        ::gild::detail::expression_verdict(GILD_DETAIL_DECOMPOSE(macro, negate, __VA_ARGS__))); \
    GILD_DETAIL_RESTORE_WARNINGS                                                                \
  } while (false)

// The condition is taken as variadic arguments, so the bare comma in CHECK(std::is_same_v<int,
// long>) does not split it into two.
#define DOCTEST_CHECK(...) GILD_DETAIL_DOCTEST_EXPRESSION(non_fatal, "CHECK", false, __VA_ARGS__)
#define DOCTEST_REQUIRE(...) GILD_DETAIL_DOCTEST_EXPRESSION(fatal, "REQUIRE", false, __VA_ARGS__)
#define DOCTEST_WARN(...) GILD_DETAIL_DOCTEST_WARN_EXPRESSION("WARN", false, __VA_ARGS__)
#define DOCTEST_CHECK_FALSE(...) GILD_DETAIL_DOCTEST_EXPRESSION(non_fatal, "CHECK_FALSE", true, __VA_ARGS__)
#define DOCTEST_REQUIRE_FALSE(...) GILD_DETAIL_DOCTEST_EXPRESSION(fatal, "REQUIRE_FALSE", true, __VA_ARGS__)
#define DOCTEST_WARN_FALSE(...) GILD_DETAIL_DOCTEST_WARN_EXPRESSION("WARN_FALSE", true, __VA_ARGS__)
// The same path as CHECK with another name in the text: the unary forms do not treat their operand
// differently.
#define DOCTEST_CHECK_UNARY(...) GILD_DETAIL_DOCTEST_EXPRESSION(non_fatal, "CHECK_UNARY", false, __VA_ARGS__)
#define DOCTEST_REQUIRE_UNARY(...) GILD_DETAIL_DOCTEST_EXPRESSION(fatal, "REQUIRE_UNARY", false, __VA_ARGS__)
#define DOCTEST_WARN_UNARY(...) GILD_DETAIL_DOCTEST_WARN_EXPRESSION("WARN_UNARY", false, __VA_ARGS__)
#define DOCTEST_CHECK_UNARY_FALSE(...) \
  GILD_DETAIL_DOCTEST_EXPRESSION(non_fatal, "CHECK_UNARY_FALSE", true, __VA_ARGS__)
#define DOCTEST_REQUIRE_UNARY_FALSE(...) \
  GILD_DETAIL_DOCTEST_EXPRESSION(fatal, "REQUIRE_UNARY_FALSE", true, __VA_ARGS__)
#define DOCTEST_WARN_UNARY_FALSE(...) \
  GILD_DETAIL_DOCTEST_WARN_EXPRESSION("WARN_UNARY_FALSE", true, __VA_ARGS__)

// CHECK_EQ(a, b) and the other binary forms: both operands shown.
#define GILD_DETAIL_DOCTEST_BINARY_VERDICT(relation, macro, left, ...)    \
  ::gild::detail::expression_verdict<::gild::detail::Relation::relation>( \
      ::gild::detail::ExpressionText{macro, #left ", " #__VA_ARGS__, false}, left, __VA_ARGS__)
// The operands are split at the first bare comma, so a left one such as std::pair<int, int>{} must
// stand in parentheses; commas in the right one are put back together. Each operand is evaluated
// once, its other use being text: CHECK_EQ(stack.pop(), 1) pops once and has the text
// "stack.pop(), 1". The relation is an enumerator given as a template argument, so it is fixed
// when the code is compiled.
#define GILD_DETAIL_DOCTEST_BINARY(disposition, relation, macro, ...) \
  GILD_DETAIL_DOCTEST_CONCLUDE(disposition, GILD_DETAIL_DOCTEST_BINARY_VERDICT(relation, macro, __VA_ARGS__))
#define GILD_DETAIL_DOCTEST_WARN_BINARY(relation, macro, ...) \
  GILD_DETAIL_DOCTEST_WARN_IF(GILD_DETAIL_DOCTEST_BINARY_VERDICT(relation, macro, __VA_ARGS__))

// A relation's three forms differ in disposition or in going to warn; a new relation needs all
// three here and their short names below.
#define DOCTEST_CHECK_EQ(...) GILD_DETAIL_DOCTEST_BINARY(non_fatal, equal, "CHECK_EQ", __VA_ARGS__)
#define DOCTEST_CHECK_NE(...) GILD_DETAIL_DOCTEST_BINARY(non_fatal, not_equal, "CHECK_NE", __VA_ARGS__)
#define DOCTEST_CHECK_LT(...) GILD_DETAIL_DOCTEST_BINARY(non_fatal, less, "CHECK_LT", __VA_ARGS__)
#define DOCTEST_CHECK_LE(...) GILD_DETAIL_DOCTEST_BINARY(non_fatal, less_equal, "CHECK_LE", __VA_ARGS__)
#define DOCTEST_CHECK_GT(...) GILD_DETAIL_DOCTEST_BINARY(non_fatal, greater, "CHECK_GT", __VA_ARGS__)
#define DOCTEST_CHECK_GE(...) GILD_DETAIL_DOCTEST_BINARY(non_fatal, greater_equal, "CHECK_GE", __VA_ARGS__)
#define DOCTEST_REQUIRE_EQ(...) GILD_DETAIL_DOCTEST_BINARY(fatal, equal, "REQUIRE_EQ", __VA_ARGS__)
#define DOCTEST_REQUIRE_NE(...) GILD_DETAIL_DOCTEST_BINARY(fatal, not_equal, "REQUIRE_NE", __VA_ARGS__)
#define DOCTEST_REQUIRE_LT(...) GILD_DETAIL_DOCTEST_BINARY(fatal, less, "REQUIRE_LT", __VA_ARGS__)
#define DOCTEST_REQUIRE_LE(...) GILD_DETAIL_DOCTEST_BINARY(fatal, less_equal, "REQUIRE_LE", __VA_ARGS__)
#define DOCTEST_REQUIRE_GT(...) GILD_DETAIL_DOCTEST_BINARY(fatal, greater, "REQUIRE_GT", __VA_ARGS__)
#define DOCTEST_REQUIRE_GE(...) GILD_DETAIL_DOCTEST_BINARY(fatal, greater_equal, "REQUIRE_GE", __VA_ARGS__)
#define DOCTEST_WARN_EQ(...) GILD_DETAIL_DOCTEST_WARN_BINARY(equal, "WARN_EQ", __VA_ARGS__)
#define DOCTEST_WARN_NE(...) GILD_DETAIL_DOCTEST_WARN_BINARY(not_equal, "WARN_NE", __VA_ARGS__)
#define DOCTEST_WARN_LT(...) GILD_DETAIL_DOCTEST_WARN_BINARY(less, "WARN_LT", __VA_ARGS__)
#define DOCTEST_WARN_LE(...) GILD_DETAIL_DOCTEST_WARN_BINARY(less_equal, "WARN_LE", __VA_ARGS__)
#define DOCTEST_WARN_GT(...) GILD_DETAIL_DOCTEST_WARN_BINARY(greater, "WARN_GT", __VA_ARGS__)
#define DOCTEST_WARN_GE(...) GILD_DETAIL_DOCTEST_WARN_BINARY(greater_equal, "WARN_GE", __VA_ARGS__)

// The throw checks.
#define GILD_DETAIL_DOCTEST_THROWS(disposition, macro, ...) \
  GILD_DETAIL_DOCTEST_CONCLUDE(                             \
      disposition, ::gild::detail::compat::throws_any(macro "(" #__VA_ARGS__ ")", [&] { __VA_ARGS__; }))
// The code runs in a lambda that captures by reference, so it works on the case's own variables
// and its changes to them stay. It is placed as a statement: a return in it leaves the lambda and
// not the case.
#define DOCTEST_CHECK_THROWS(...) GILD_DETAIL_DOCTEST_THROWS(non_fatal, "CHECK_THROWS", __VA_ARGS__)
#define DOCTEST_REQUIRE_THROWS(...) GILD_DETAIL_DOCTEST_THROWS(fatal, "REQUIRE_THROWS", __VA_ARGS__)

// The cast to void makes the first argument an expression and quiets a warning about a discarded
// [[nodiscard]] result. The type is used twice, as the template argument and as the text to
// report; the lambda is what delays the call until throws_as runs it.
#define GILD_DETAIL_DOCTEST_THROWS_AS(disposition, macro, expression, ...)                                 \
  GILD_DETAIL_DOCTEST_CONCLUDE(disposition, ::gild::detail::compat::throws_as<__VA_ARGS__>(                \
                                                macro "(" #expression ", " #__VA_ARGS__ ")", #__VA_ARGS__, \
                                                [&] { static_cast<void>(expression); }))
#define DOCTEST_CHECK_THROWS_AS(expression, ...) \
  GILD_DETAIL_DOCTEST_THROWS_AS(non_fatal, "CHECK_THROWS_AS", expression, __VA_ARGS__)
#define DOCTEST_REQUIRE_THROWS_AS(expression, ...) \
  GILD_DETAIL_DOCTEST_THROWS_AS(fatal, "REQUIRE_THROWS_AS", expression, __VA_ARGS__)

// The message is an ordinary argument outside the lambda, so it is evaluated before the expression
// is run, and an exception thrown while computing it is not taken for the expected one.
#define GILD_DETAIL_DOCTEST_THROWS_WITH(disposition, macro, expression, message)         \
  GILD_DETAIL_DOCTEST_CONCLUDE(disposition, ::gild::detail::compat::throws_with(         \
                                                macro "(" #expression ", " #message ")", \
                                                [&] { static_cast<void>(expression); }, message))
#define DOCTEST_CHECK_THROWS_WITH(expression, message) \
  GILD_DETAIL_DOCTEST_THROWS_WITH(non_fatal, "CHECK_THROWS_WITH", expression, message)
#define DOCTEST_REQUIRE_THROWS_WITH(expression, message) \
  GILD_DETAIL_DOCTEST_THROWS_WITH(fatal, "REQUIRE_THROWS_WITH", expression, message)

// The type stands last, after the message, which is doctest's order. The text rebuilds the call
// from its three parts for the report.
#define GILD_DETAIL_DOCTEST_THROWS_WITH_AS(disposition, macro, expression, message, ...)                    \
  GILD_DETAIL_DOCTEST_CONCLUDE(disposition,                                                                 \
                               ::gild::detail::compat::throws_with_as<__VA_ARGS__>(                         \
                                   macro "(" #expression ", " #message ", " #__VA_ARGS__ ")", #__VA_ARGS__, \
                                   [&] { static_cast<void>(expression); }, message))
#define DOCTEST_CHECK_THROWS_WITH_AS(expression, message, ...) \
  GILD_DETAIL_DOCTEST_THROWS_WITH_AS(non_fatal, "CHECK_THROWS_WITH_AS", expression, message, __VA_ARGS__)
#define DOCTEST_REQUIRE_THROWS_WITH_AS(expression, message, ...) \
  GILD_DETAIL_DOCTEST_THROWS_WITH_AS(fatal, "REQUIRE_THROWS_WITH_AS", expression, message, __VA_ARGS__)

// Placed as a statement, like the _THROWS forms: a variable declared in it ends with the lambda
// and cannot be used by later checks.
#define GILD_DETAIL_DOCTEST_NOTHROW(disposition, macro, ...) \
  GILD_DETAIL_DOCTEST_CONCLUDE(                              \
      disposition, ::gild::detail::compat::throws_nothing(macro "(" #__VA_ARGS__ ")", [&] { __VA_ARGS__; }))
#define DOCTEST_CHECK_NOTHROW(...) GILD_DETAIL_DOCTEST_NOTHROW(non_fatal, "CHECK_NOTHROW", __VA_ARGS__)
#define DOCTEST_REQUIRE_NOTHROW(...) GILD_DETAIL_DOCTEST_NOTHROW(fatal, "REQUIRE_NOTHROW", __VA_ARGS__)

// Messages.
#define GILD_DETAIL_DOCTEST_MESSAGE_TEXT(...) (::gild::detail::compat::MessageBuilder{} * __VA_ARGS__).text()
// The builder is joined with * because that binds tighter than << and the comma: INFO("n = " << n)
// and INFO("n = ", n) both start with the builder taking "n = " and then n. A part such as a + b
// needs its own parentheses. The text is made when this line is reached, so later changes to n do
// not show. The Context is a named variable, so that it lasts to the end of the enclosing block
// and not just for the statement.
#define DOCTEST_INFO(...)                                                         \
  const ::gild::Context GILD_DETAIL_COMPAT_CAT(gild_doctest_info_, __COUNTER__) { \
    GILD_DETAIL_DOCTEST_MESSAGE_TEXT(__VA_ARGS__)                                 \
  }
// Evaluates the expression once, when reached, whether or not a check fails later: CAPTURE(n + 1)
// passes the text "n + 1" and its value at that point. It takes one macro argument, so a bare
// comma needs parentheses.
#define DOCTEST_CAPTURE(expression)                                                  \
  const ::gild::Context GILD_DETAIL_COMPAT_CAT(gild_doctest_capture_, __COUNTER__) { \
    ::gild::detail::capture_text(#expression, (expression))                          \
  }
// Handed on at once and not held in a Context, so it is not tied to the checks that follow.
#define DOCTEST_MESSAGE(...) ::gild::detail::compat::note(GILD_DETAIL_DOCTEST_MESSAGE_TEXT(__VA_ARGS__))
// There is no condition and so no verdict; the failure is reported directly, with the disposition
// that REQUIRE uses.
#define DOCTEST_FAIL(...)                                                                              \
  ::gild::detail::report_failure(::gild::detail::fatal, GILD_DETAIL_DOCTEST_MESSAGE_TEXT(__VA_ARGS__), \
                                 GILD_DETAIL_DOCTEST_WHERE)
#define DOCTEST_FAIL_CHECK(...)                                                                            \
  ::gild::detail::report_failure(::gild::detail::non_fatal, GILD_DETAIL_DOCTEST_MESSAGE_TEXT(__VA_ARGS__), \
                                 GILD_DETAIL_DOCTEST_WHERE)

// The _MESSAGE forms: the check with the message as a context line.
#define GILD_DETAIL_DOCTEST_WITH_MESSAGE(check, condition, ...) \
  do {                                                          \
    DOCTEST_INFO(__VA_ARGS__);                                  \
    check(condition);                                           \
  } while (false)
// The first bare comma ends the condition: CHECK_MESSAGE(n > 0, "n = ", n) checks n > 0 and builds
// the message from the two other parts. The message must be set up before the check to be in force
// when it fails, and so it is built even when the check passes. The block ends its life, which
// keeps it off later checks. The check is passed by its DOCTEST_ name, so this works without the
// short names.
#define DOCTEST_CHECK_MESSAGE(condition, ...) \
  GILD_DETAIL_DOCTEST_WITH_MESSAGE(DOCTEST_CHECK, condition, __VA_ARGS__)
#define DOCTEST_REQUIRE_MESSAGE(condition, ...) \
  GILD_DETAIL_DOCTEST_WITH_MESSAGE(DOCTEST_REQUIRE, condition, __VA_ARGS__)
#define DOCTEST_WARN_MESSAGE(condition, ...) \
  GILD_DETAIL_DOCTEST_WITH_MESSAGE(DOCTEST_WARN, condition, __VA_ARGS__)
#define DOCTEST_CHECK_FALSE_MESSAGE(condition, ...) \
  GILD_DETAIL_DOCTEST_WITH_MESSAGE(DOCTEST_CHECK_FALSE, condition, __VA_ARGS__)
#define DOCTEST_REQUIRE_FALSE_MESSAGE(condition, ...) \
  GILD_DETAIL_DOCTEST_WITH_MESSAGE(DOCTEST_REQUIRE_FALSE, condition, __VA_ARGS__)
#define DOCTEST_WARN_FALSE_MESSAGE(condition, ...) \
  GILD_DETAIL_DOCTEST_WITH_MESSAGE(DOCTEST_WARN_FALSE, condition, __VA_ARGS__)

// What this header does not map: a compile error that names it.
#define GILD_DETAIL_DOCTEST_UNMAPPED(name) \
  static_assert(sizeof(char) == 0,         \
                "gild/compat/doctest.hpp does not map " name "; see the list in its header comment")
// sizeof(char) is 1 by definition, so the assertion fails wherever one of these is expanded; a
// suite that does not use them is not affected. The arguments are dropped, and the name is joined
// into the message as a string literal.
#define DOCTEST_TEST_CASE_TEMPLATE_DEFINE(...) GILD_DETAIL_DOCTEST_UNMAPPED("TEST_CASE_TEMPLATE_DEFINE")
#define DOCTEST_TEST_CASE_TEMPLATE_INVOKE(...) GILD_DETAIL_DOCTEST_UNMAPPED("TEST_CASE_TEMPLATE_INVOKE")
#define DOCTEST_TEST_CASE_TEMPLATE_APPLY(...) GILD_DETAIL_DOCTEST_UNMAPPED("TEST_CASE_TEMPLATE_APPLY")
#define DOCTEST_SCENARIO_TEMPLATE(...) GILD_DETAIL_DOCTEST_UNMAPPED("SCENARIO_TEMPLATE")
#define DOCTEST_REGISTER_EXCEPTION_TRANSLATOR(...) \
  GILD_DETAIL_DOCTEST_UNMAPPED("REGISTER_EXCEPTION_TRANSLATOR")

#if !defined(DOCTEST_CONFIG_NO_SHORT_MACRO_NAMES)
// Plain forwarders, left out if DOCTEST_CONFIG_NO_SHORT_MACRO_NAMES is defined before the include,
// for a source file where names such as CHECK or FAIL are already taken. They are variadic so that
// the DOCTEST_ macro alone decides how the arguments are split. A macro added above needs its line
// here as well.
#define TEST_CASE(...) DOCTEST_TEST_CASE(__VA_ARGS__)
#define TEST_CASE_FIXTURE(...) DOCTEST_TEST_CASE_FIXTURE(__VA_ARGS__)
#define TEST_CASE_TEMPLATE(...) DOCTEST_TEST_CASE_TEMPLATE(__VA_ARGS__)
#define TEST_SUITE(...) DOCTEST_TEST_SUITE(__VA_ARGS__)
#define TEST_SUITE_BEGIN(...) DOCTEST_TEST_SUITE_BEGIN(__VA_ARGS__)
#define TEST_SUITE_END() DOCTEST_TEST_SUITE_END()
#define SUBCASE(...) DOCTEST_SUBCASE(__VA_ARGS__)
#define INFO(...) DOCTEST_INFO(__VA_ARGS__)
#define CAPTURE(...) DOCTEST_CAPTURE(__VA_ARGS__)
#define MESSAGE(...) DOCTEST_MESSAGE(__VA_ARGS__)
#define FAIL(...) DOCTEST_FAIL(__VA_ARGS__)
#define FAIL_CHECK(...) DOCTEST_FAIL_CHECK(__VA_ARGS__)
#define TEST_CASE_TEMPLATE_DEFINE(...) DOCTEST_TEST_CASE_TEMPLATE_DEFINE(__VA_ARGS__)
#define TEST_CASE_TEMPLATE_INVOKE(...) DOCTEST_TEST_CASE_TEMPLATE_INVOKE(__VA_ARGS__)
#define TEST_CASE_TEMPLATE_APPLY(...) DOCTEST_TEST_CASE_TEMPLATE_APPLY(__VA_ARGS__)
#define SCENARIO_TEMPLATE(...) DOCTEST_SCENARIO_TEMPLATE(__VA_ARGS__)
#define REGISTER_EXCEPTION_TRANSLATOR(...) DOCTEST_REGISTER_EXCEPTION_TRANSLATOR(__VA_ARGS__)
#define CHECK(...) DOCTEST_CHECK(__VA_ARGS__)
#define REQUIRE(...) DOCTEST_REQUIRE(__VA_ARGS__)
#define WARN(...) DOCTEST_WARN(__VA_ARGS__)
#define CHECK_FALSE(...) DOCTEST_CHECK_FALSE(__VA_ARGS__)
#define REQUIRE_FALSE(...) DOCTEST_REQUIRE_FALSE(__VA_ARGS__)
#define WARN_FALSE(...) DOCTEST_WARN_FALSE(__VA_ARGS__)
#define CHECK_UNARY(...) DOCTEST_CHECK_UNARY(__VA_ARGS__)
#define REQUIRE_UNARY(...) DOCTEST_REQUIRE_UNARY(__VA_ARGS__)
#define WARN_UNARY(...) DOCTEST_WARN_UNARY(__VA_ARGS__)
#define CHECK_UNARY_FALSE(...) DOCTEST_CHECK_UNARY_FALSE(__VA_ARGS__)
#define REQUIRE_UNARY_FALSE(...) DOCTEST_REQUIRE_UNARY_FALSE(__VA_ARGS__)
#define WARN_UNARY_FALSE(...) DOCTEST_WARN_UNARY_FALSE(__VA_ARGS__)
#define CHECK_EQ(...) DOCTEST_CHECK_EQ(__VA_ARGS__)
#define CHECK_NE(...) DOCTEST_CHECK_NE(__VA_ARGS__)
#define CHECK_LT(...) DOCTEST_CHECK_LT(__VA_ARGS__)
#define CHECK_LE(...) DOCTEST_CHECK_LE(__VA_ARGS__)
#define CHECK_GT(...) DOCTEST_CHECK_GT(__VA_ARGS__)
#define CHECK_GE(...) DOCTEST_CHECK_GE(__VA_ARGS__)
#define REQUIRE_EQ(...) DOCTEST_REQUIRE_EQ(__VA_ARGS__)
#define REQUIRE_NE(...) DOCTEST_REQUIRE_NE(__VA_ARGS__)
#define REQUIRE_LT(...) DOCTEST_REQUIRE_LT(__VA_ARGS__)
#define REQUIRE_LE(...) DOCTEST_REQUIRE_LE(__VA_ARGS__)
#define REQUIRE_GT(...) DOCTEST_REQUIRE_GT(__VA_ARGS__)
#define REQUIRE_GE(...) DOCTEST_REQUIRE_GE(__VA_ARGS__)
#define WARN_EQ(...) DOCTEST_WARN_EQ(__VA_ARGS__)
#define WARN_NE(...) DOCTEST_WARN_NE(__VA_ARGS__)
#define WARN_LT(...) DOCTEST_WARN_LT(__VA_ARGS__)
#define WARN_LE(...) DOCTEST_WARN_LE(__VA_ARGS__)
#define WARN_GT(...) DOCTEST_WARN_GT(__VA_ARGS__)
#define WARN_GE(...) DOCTEST_WARN_GE(__VA_ARGS__)
#define CHECK_THROWS(...) DOCTEST_CHECK_THROWS(__VA_ARGS__)
#define REQUIRE_THROWS(...) DOCTEST_REQUIRE_THROWS(__VA_ARGS__)
#define CHECK_THROWS_AS(...) DOCTEST_CHECK_THROWS_AS(__VA_ARGS__)
#define REQUIRE_THROWS_AS(...) DOCTEST_REQUIRE_THROWS_AS(__VA_ARGS__)
#define CHECK_THROWS_WITH(...) DOCTEST_CHECK_THROWS_WITH(__VA_ARGS__)
#define REQUIRE_THROWS_WITH(...) DOCTEST_REQUIRE_THROWS_WITH(__VA_ARGS__)
#define CHECK_THROWS_WITH_AS(...) DOCTEST_CHECK_THROWS_WITH_AS(__VA_ARGS__)
#define REQUIRE_THROWS_WITH_AS(...) DOCTEST_REQUIRE_THROWS_WITH_AS(__VA_ARGS__)
#define CHECK_NOTHROW(...) DOCTEST_CHECK_NOTHROW(__VA_ARGS__)
#define REQUIRE_NOTHROW(...) DOCTEST_REQUIRE_NOTHROW(__VA_ARGS__)
#define CHECK_MESSAGE(...) DOCTEST_CHECK_MESSAGE(__VA_ARGS__)
#define REQUIRE_MESSAGE(...) DOCTEST_REQUIRE_MESSAGE(__VA_ARGS__)
#define WARN_MESSAGE(...) DOCTEST_WARN_MESSAGE(__VA_ARGS__)
#define CHECK_FALSE_MESSAGE(...) DOCTEST_CHECK_FALSE_MESSAGE(__VA_ARGS__)
#define REQUIRE_FALSE_MESSAGE(...) DOCTEST_REQUIRE_FALSE_MESSAGE(__VA_ARGS__)
#define WARN_FALSE_MESSAGE(...) DOCTEST_WARN_FALSE_MESSAGE(__VA_ARGS__)
#endif

#if defined(DOCTEST_CONFIG_IMPLEMENT_WITH_MAIN)
// An ordinary function definition, so DOCTEST_CONFIG_IMPLEMENT_WITH_MAIN belongs in exactly one
// source file of the program: a second gives a duplicate main at link time. A suite with a main of
// its own leaves it undefined and calls doctest::Context's run, which ends in the same run_main.
int main(int argc, char** argv) { return ::gild::run_main(argc, argv); }
#endif
