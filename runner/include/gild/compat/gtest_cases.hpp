#pragma once
// GoogleTest's cases on gild's registration (gild/compat/gtest.hpp tells the
// whole mapping): testing::Test and its hooks, TEST, TEST_F, TYPED_TEST,
// InitGoogleTest and RUN_ALL_TESTS.
//
// Every case is noted while the program starts, and RUN_ALL_TESTS turns the
// notes into gild entries before it hands main's arguments to
// gild::run_main: value-parameterised cases exist only once their
// generators have run, which GoogleTest too leaves until then. A case of
// suite S named N is gild's "S::N", so that S is its group: JUnit reports
// show it as the class name, and listings, filters and CTest read "S::N".

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "gild/context.hpp"
#include "gild/fail.hpp"
#include "gild/source_location.hpp"
#include "gild/test_macros.hpp"

namespace testing {
// GoogleTest's own names.
// NOLINTBEGIN(readability-identifier-naming)

class Test;

namespace internal {
// What a fixture reaches through `this` in GoogleTest and gild leaves alone.
struct GildFixtureAccess;
}  // namespace internal

// The base of every fixture. SetUp and TearDown run around the body on the
// case's thread; TearDown runs even when SetUp or the body failed.
// SetUpTestSuite runs once, before the first case of its fixture that the run
// starts; TearDownTestSuite once RUN_ALL_TESTS's run has ended.
class Test {
 public:
  Test(const Test&) = delete;
  Test& operator=(const Test&) = delete;
  virtual ~Test() = default;

  static void SetUpTestSuite() {}
  static void TearDownTestSuite() {}
  // The names GoogleTest had before 1.10.
  static void SetUpTestCase() {}
  static void TearDownTestCase() {}

  // GoogleTest's queries about the running case; gild ends a case at its
  // first fatal failure, so none is ever seen from inside it.
  static bool HasFatalFailure() { return false; }

 protected:
  Test() = default;
  virtual void SetUp() {}
  virtual void TearDown() {}

 private:
  friend struct internal::GildFixtureAccess;
  virtual void TestBody() = 0;
};

// Types<...>: the list a typed suite runs over, usually held in an alias.
template <class... Ts>
struct Types {};

// NOLINTEND(readability-identifier-naming)
}  // namespace testing

namespace gild::compat::detail {

// The position of a TEST-like macro's case: its line, and the columns of its
// arguments, as GILD_TEST_F's.
struct MacroPosition {
  SourceLocation where;
  std::uint64_t start_col;
  std::uint64_t end_col;
};

constexpr MacroPosition macro_position(std::string_view arguments, std::string_view opening,
                                       SourceLocation where) {
  const TestEntry entry = ::gild::detail::macro_case({}, arguments, arguments, opening, {}, where).entry;
  return {where, entry.start_col, entry.end_col};
}

// What a fixture's cases say about what they share, given for the fixture
// with GILD_GTEST_SERIAL(Fixture) or GILD_GTEST_RESOURCES(Fixture, "name"...).
// Plain data, so that passing it costs a case's file nothing to compile.
struct SuiteMarks {
  bool serial = false;
  std::span<const std::string_view> resources{};
};

// The marks of a fixture without any: the macros above declare an overload
// for their fixture, found beside it.
inline const SuiteMarks* gild_gtest_suite_marks(const void*) { return nullptr; }

template <class Fixture>
SuiteMarks suite_marks() {
  const SuiteMarks* marks = gild_gtest_suite_marks(static_cast<const Fixture*>(nullptr));
  return marks == nullptr ? SuiteMarks{} : *marks;
}

// What one case runs, in plain pointers and sizes, so that a case costs
// its file little to compile: a fresh TestClass made by `place` in storage
// of `size` and `align` that run_case owns (a std::unique_ptr of each case's
// class would cost more than the rest of the case), SetUp, the body and
// TearDown, after the fixture's SetUpTestSuite once per run (`suite`: none
// for a TEST).
struct SuiteState;
struct CaseRun {
  std::string fixture;
  SuiteState* suite = nullptr;
  void (*set_up_suite)() = nullptr;
  void (*tear_down_suite)() = nullptr;
  testing::Test* (*place)(void* storage) = nullptr;
  std::size_t size = 0;
  std::size_t align = 0;
};

void run_case(const CaseRun& run);

// One GoogleTest case as noted: its group (the suite, with the
// instantiation's prefix or the type's index) and its name (with the
// parameter's part for TEST_P), whether a DISABLED_ prefix marks it, the
// suite's marks, where it stands, and what it runs: `run`, or for a TEST_P
// `body`, which holds its value.
struct GtestCase {
  std::string group;
  std::string name;
  bool disabled = false;
  SuiteMarks marks;
  MacroPosition position;
  CaseRun run;
  std::function<void()> body;
};

void add_gtest_case(GtestCase noted);
// Notes a TEST, TEST_F or one type's TYPED_TEST.
void note_case(std::string_view suite, std::string_view name, const MacroPosition& position, SuiteMarks marks,
               CaseRun run);
// Called once by RUN_ALL_TESTS before the cases become entries: each one
// notes the cases of one value-parameterised suite.
void add_gtest_expansion(void (*expand)());
// Run once RUN_ALL_TESTS's run has ended, newest first.
void add_suite_tear_down(void (*tear_down)());

void init_google_test(int* argc, char** argv);
int run_all_tests();

bool disabled_name(std::string_view name);

}  // namespace gild::compat::detail

namespace testing::internal {
// NOLINTBEGIN(readability-identifier-naming)

struct GildFixtureAccess {
  // SetUp, the body unless SetUp failed, then TearDown in any case; the
  // first failure is the one the case ends with.
  static void run(Test& test);
};

// NOLINTEND(readability-identifier-naming)
}  // namespace testing::internal

namespace gild::compat::detail {

// A fixture's SetUpTestSuite, once per run: the first case of the fixture
// runs it while the others of the fixture wait; when it fails, each case of
// the fixture fails with its text. One per fixture, whichever of its cases'
// classes runs the hooks (through the case's class: a fixture's hooks are
// often protected).
struct SuiteState {
  std::mutex mutex;
  bool done = false;
  std::optional<std::string> failure;
  SourceLocation where;
};

template <class Fixture>
SuiteState* suite_state() {
  if constexpr (std::is_same_v<Fixture, testing::Test>) {
    return nullptr;
  } else {
    static SuiteState state;
    return &state;
  }
}

template <class TestClass>
testing::Test* place_test(void* storage) {
  return std::construct_at(static_cast<TestClass*>(storage));
}

// What runs a case of TestClass, a case of Fixture.
struct CaseHooks {
  SuiteState* suite;
  void (*set_up_suite)();
  void (*tear_down_suite)();
  testing::Test* (*place)(void* storage);
  std::size_t size;
  std::size_t align;
};

template <class Fixture, class TestClass>
CaseHooks case_hooks() {
  return {suite_state<Fixture>(),
          &TestClass::gild_set_up_suite,
          &TestClass::gild_tear_down_suite,
          &place_test<TestClass>,
          sizeof(TestClass),
          alignof(TestClass)};
}

CaseRun case_run(std::string fixture, const CaseHooks& hooks);

// Notes one TEST or TEST_F as it is defined; not a template, so that each
// case compiles little more than its class and its hooks.
struct NoteCase {
  NoteCase(std::string_view suite, std::string_view name, const MacroPosition& position, SuiteMarks marks,
           const CaseHooks& hooks);
};

// A typed suite's names: "Suite/<index>", or the suite's name generator's.
template <class NameGenerator, class T>
std::string typed_suite_name(std::string_view suite, int index) {
  std::string name(suite);
  name += '/';
  if constexpr (std::is_void_v<NameGenerator>) {
    name += std::to_string(index);
  } else {
    name += NameGenerator::template GetName<T>(index);
  }
  return name;
}

// Notes one TYPED_TEST for each type of its suite's list.
template <template <class> class TestClass, template <class> class Fixture, class List, class NameGenerator>
struct NoteTypedCases;

template <template <class> class TestClass, template <class> class Fixture, class... Ts, class NameGenerator>
struct NoteTypedCases<TestClass, Fixture, testing::Types<Ts...>, NameGenerator> {
  NoteTypedCases(std::string_view suite, std::string_view name, const MacroPosition& position) {
    int index = 0;
    (note<Ts>(suite, name, position, index++), ...);
  }

 private:
  template <class T>
  static void note(std::string_view suite, std::string_view name, const MacroPosition& position, int index) {
    std::string typed_suite = typed_suite_name<NameGenerator, T>(suite, index);
    note_case(typed_suite, name, position, suite_marks<Fixture<T>>(),
              case_run(typed_suite, case_hooks<Fixture<T>, TestClass<T>>()));
  }
};

template <class List, class NameGenerator = void>
struct TypedSuite {
  using types = List;
  using name_generator = NameGenerator;
};

}  // namespace gild::compat::detail

namespace testing {
// GoogleTest's own names.
// NOLINTBEGIN(readability-identifier-naming)

inline void InitGoogleTest(int* argc, char** argv) { ::gild::compat::detail::init_google_test(argc, argv); }
inline void InitGoogleTest() { ::gild::compat::detail::init_google_test(nullptr, nullptr); }
// gMock's entry, which a suite with gmock/gmock.h calls in its place.
inline void InitGoogleMock(int* argc, char** argv) { ::gild::compat::detail::init_google_test(argc, argv); }

// NOLINTEND(readability-identifier-naming)
}  // namespace testing

// Hands main's arguments (as InitGoogleTest saw them, else the process's own)
// to gild::run_main and returns its exit status.
// NOLINTNEXTLINE(readability-identifier-naming): GoogleTest's name
[[nodiscard]] inline int RUN_ALL_TESTS() { return ::gild::compat::detail::run_all_tests(); }

#define GILD_DETAIL_GTEST_CLASS_NAME(suite, name) suite##_##name##_Test

// The fixture's suite-wide hooks, reached from the case's class, which may
// call a protected one; both names GoogleTest has had.
#define GILD_DETAIL_GTEST_SUITE_HOOKS(...) \
  static void gild_set_up_suite() {        \
    __VA_ARGS__::SetUpTestCase();          \
    __VA_ARGS__::SetUpTestSuite();         \
  }                                        \
  static void gild_tear_down_suite() {     \
    __VA_ARGS__::TearDownTestSuite();      \
    __VA_ARGS__::TearDownTestCase();       \
  }

// Names, base classes and declarators cannot stand in parentheses.
// NOLINTBEGIN(bugprone-macro-parentheses)
#define GILD_DETAIL_GTEST_CASE(macro, arguments, fixture, suite, name)                                     \
  class GILD_DETAIL_GTEST_CLASS_NAME(suite, name) : public fixture {                                       \
   public:                                                                                                 \
    GILD_DETAIL_GTEST_CLASS_NAME(suite, name)() = default;                                                 \
    GILD_DETAIL_GTEST_SUITE_HOOKS(fixture)                                                                 \
                                                                                                           \
   private:                                                                                                \
    void TestBody() override;                                                                              \
  };                                                                                                       \
  static const ::gild::compat::detail::NoteCase GILD_DETAIL_CAT(gild_gtest_note_, __COUNTER__){            \
      #suite, #name,                                                                                       \
      ::gild::compat::detail::macro_position(arguments, macro "(", ::gild::detail::invocation_location()), \
      ::gild::compat::detail::suite_marks<fixture>(),                                                      \
      ::gild::compat::detail::case_hooks<fixture, GILD_DETAIL_GTEST_CLASS_NAME(suite, name)>()};           \
  void GILD_DETAIL_GTEST_CLASS_NAME(suite, name)::TestBody()

// TEST(Suite, Name) { body }
#define TEST(...) GILD_DETAIL_GTEST_TEST(#__VA_ARGS__, __VA_ARGS__)
#define GILD_DETAIL_GTEST_TEST(arguments, suite, name) \
  GILD_DETAIL_GTEST_CASE("TEST", arguments, ::testing::Test, suite, name)

// TEST_F(Fixture, Name) { body }
#define TEST_F(...) GILD_DETAIL_GTEST_TEST_F(#__VA_ARGS__, __VA_ARGS__)
#define GILD_DETAIL_GTEST_TEST_F(arguments, fixture, name) \
  GILD_DETAIL_GTEST_CASE("TEST_F", arguments, fixture, fixture, name)

// TYPED_TEST_SUITE(Suite, Types[, NameGenerator])
#define TYPED_TEST_SUITE(suite, ...) \
  using gild_gtest_typed_suite_##suite = ::gild::compat::detail::TypedSuite<__VA_ARGS__>
#define TYPED_TEST_CASE TYPED_TEST_SUITE

// TYPED_TEST(Suite, Name) { body using TypeParam, TestFixture and this-> }
#define TYPED_TEST(...) GILD_DETAIL_GTEST_TYPED_TEST(#__VA_ARGS__, __VA_ARGS__)
#define GILD_DETAIL_GTEST_TYPED_TEST(arguments, suite, name)                                            \
  template <class gild_gtest_type_parameter>                                                            \
  class GILD_DETAIL_GTEST_CLASS_NAME(suite, name) : public suite<gild_gtest_type_parameter> {           \
   public:                                                                                              \
    GILD_DETAIL_GTEST_CLASS_NAME(suite, name)() = default;                                              \
    GILD_DETAIL_GTEST_SUITE_HOOKS(suite<gild_gtest_type_parameter>)                                     \
                                                                                                        \
   private:                                                                                             \
    using TestFixture = suite<gild_gtest_type_parameter>;                                               \
    using TypeParam = gild_gtest_type_parameter;                                                        \
    void TestBody() override;                                                                           \
  };                                                                                                    \
  static const ::gild::compat::detail::NoteTypedCases<GILD_DETAIL_GTEST_CLASS_NAME(suite, name), suite, \
                                                      gild_gtest_typed_suite_##suite::types,            \
                                                      gild_gtest_typed_suite_##suite::name_generator>   \
      GILD_DETAIL_CAT(gild_gtest_note_, __COUNTER__){                                                   \
          #suite, #name,                                                                                \
          ::gild::compat::detail::macro_position(arguments, "TYPED_TEST(",                              \
                                                 ::gild::detail::invocation_location())};               \
  template <class gild_gtest_type_parameter>                                                            \
  void GILD_DETAIL_GTEST_CLASS_NAME(suite, name)<gild_gtest_type_parameter>::TestBody()

// GILD_GTEST_SERIAL(Fixture): no case of the fixture runs beside any other
// case. GILD_GTEST_RESOURCES(Fixture, "name", ...): no two cases that hold
// one of the names run at once. Both stand beside the fixture, after it.
#define GILD_GTEST_SERIAL(fixture)                                                                           \
  [[maybe_unused]] inline const ::gild::compat::detail::SuiteMarks* gild_gtest_suite_marks(const fixture*) { \
    static constexpr ::gild::compat::detail::SuiteMarks marks{true, {}};                                     \
    return &marks;                                                                                           \
  }                                                                                                          \
  static_assert(true)
#define GILD_GTEST_RESOURCES(fixture, ...)                                                                   \
  [[maybe_unused]] inline const ::gild::compat::detail::SuiteMarks* gild_gtest_suite_marks(const fixture*) { \
    static constexpr ::std::string_view names[] = {__VA_ARGS__};                                             \
    static constexpr ::gild::compat::detail::SuiteMarks marks{false, names};                                 \
    return &marks;                                                                                           \
  }                                                                                                          \
  static_assert(true)

// NOLINTEND(bugprone-macro-parentheses)
