#pragma once
// A GoogleTest suite on gild: change its include to this header (or put the
// gild::gtest target's folder first on the include path, where gtest/gtest.h
// brings it) and link gild::gtest, or gild::gtest_main for GoogleTest's own
// main. Its cases then run under gild's runner, side by side on threads by
// default: cases that share a file, a port or a static must say so, after
// their fixture --
//
//   GILD_GTEST_SERIAL(Migration);              // beside no other case
//   GILD_GTEST_RESOURCES(Database, "db-file");  // never two holders at once
//
// -- or the suite runs with --test-threads 1.
//
// What maps, and to what:
//   TEST(S, N), TEST_F(F, N)        the case "S::N" (S is its group: its JUnit
//                                   class name); SetUp, TearDown, and
//                                   SetUpTestSuite once before the first case
//                                   of F (TearDownTestSuite once the run ends)
//   TEST_P, INSTANTIATE_TEST_SUITE_P  a case per value: "P/S::N/<index or
//                                   name>", with Values, ValuesIn, Range,
//                                   Bool, Combine and name generators
//   TYPED_TEST_SUITE, TYPED_TEST    a case per type of the list: "S/<index>::N"
//   EXPECT_* / ASSERT_*             EQ NE LT LE GT GE TRUE FALSE STREQ STRNE
//                                   STRCASEEQ STRCASENE FLOAT_EQ DOUBLE_EQ NEAR
//                                   THROW ANY_THROW NO_THROW THAT, each with
//                                   << message; EXPECT_ goes on, ASSERT_ ends
//                                   the case (even from a helper function)
//   EXPECT_THAT matchers            Eq HasSubstr StartsWith EndsWith
//                                   ElementsAre UnorderedElementsAre IsEmpty Not
//   EXPECT_DEATH, ASSERT_DEATH,     the statement in a child process
//   EXPECT_EXIT, ASSERT_EXIT        (gild's death checks), with
//                                   ExitedWithCode and KilledBySignal
//   SCOPED_TRACE(m)                 a gild::Context line
//   GTEST_SKIP() << why             the case is ignored, with the reason
//   DISABLED_ on a suite or name    the case is ignored
//   FAIL(), ADD_FAILURE(), SUCCEED()
//   InitGoogleTest, RUN_ALL_TESTS   gild::run_main with main's arguments
//   PrintTo(const T&, std::ostream*)  how the checks show a T
//
// What does not: mocking (gMock's MOCK_METHOD, EXPECT_CALL, ON_CALL) is not
// here at all, nor gMock's matchers beyond the eight above; TYPED_TEST_SUITE_P and
// its registration; the EXPECT_PRED family; testing::UnitTest, TestInfo
// and TempDir; environments, event listeners and GoogleTest's flags: gild's command line takes gild's
// options, so
// --gtest_filter is an unrecognised option. Each of these that is a macro
// stops the build with a message that names it.

#include "gild/compat/gtest_assertions.hpp"  // IWYU pragma: export
#include "gild/compat/gtest_cases.hpp"       // IWYU pragma: export
#include "gild/compat/gtest_death.hpp"       // IWYU pragma: export
#include "gild/compat/gtest_matchers.hpp"    // IWYU pragma: export
#include "gild/compat/gtest_params.hpp"      // IWYU pragma: export

namespace gild::compat::detail {
template <int Line>
inline constexpr bool unmapped = false;
}  // namespace gild::compat::detail

#define GILD_DETAIL_GTEST_UNMAPPED(construct, why)          \
  static_assert(::gild::compat::detail::unmapped<__LINE__>, \
                construct " is not in gild's GoogleTest compatibility layer: " why)

#define GILD_DETAIL_GTEST_NO_MOCKS(construct) GILD_DETAIL_GTEST_UNMAPPED(construct, "there is no mocking")
#define MOCK_METHOD(...) GILD_DETAIL_GTEST_NO_MOCKS("MOCK_METHOD")
#define EXPECT_CALL(...) GILD_DETAIL_GTEST_NO_MOCKS("EXPECT_CALL")
#define ON_CALL(...) GILD_DETAIL_GTEST_NO_MOCKS("ON_CALL")

#define GILD_DETAIL_GTEST_TYPE_PARAMETERISED(construct) \
  GILD_DETAIL_GTEST_UNMAPPED(construct, "list the types in TYPED_TEST_SUITE and use TYPED_TEST")
#define TYPED_TEST_SUITE_P(...) GILD_DETAIL_GTEST_TYPE_PARAMETERISED("TYPED_TEST_SUITE_P")
#define TYPED_TEST_P(...) GILD_DETAIL_GTEST_TYPE_PARAMETERISED("TYPED_TEST_P")
#define REGISTER_TYPED_TEST_SUITE_P(...) GILD_DETAIL_GTEST_TYPE_PARAMETERISED("REGISTER_TYPED_TEST_SUITE_P")
#define INSTANTIATE_TYPED_TEST_SUITE_P(...) \
  GILD_DETAIL_GTEST_TYPE_PARAMETERISED("INSTANTIATE_TYPED_TEST_SUITE_P")

#define GILD_DETAIL_GTEST_NO_PREDICATES(construct) \
  GILD_DETAIL_GTEST_UNMAPPED(construct,            \
                             "write EXPECT_TRUE(predicate(a, b)) or return a testing::AssertionResult")
#define EXPECT_PRED1(...) GILD_DETAIL_GTEST_NO_PREDICATES("EXPECT_PRED1")
#define EXPECT_PRED2(...) GILD_DETAIL_GTEST_NO_PREDICATES("EXPECT_PRED2")
#define ASSERT_PRED1(...) GILD_DETAIL_GTEST_NO_PREDICATES("ASSERT_PRED1")
#define ASSERT_PRED2(...) GILD_DETAIL_GTEST_NO_PREDICATES("ASSERT_PRED2")
#define EXPECT_PRED_FORMAT2(...) GILD_DETAIL_GTEST_NO_PREDICATES("EXPECT_PRED_FORMAT2")
#define ASSERT_PRED_FORMAT2(...) GILD_DETAIL_GTEST_NO_PREDICATES("ASSERT_PRED_FORMAT2")

#define GTEST_FLAG_SET(...)                                                           \
  GILD_DETAIL_GTEST_UNMAPPED("GTEST_FLAG_SET",                                        \
                             "gild's options and variables take GoogleTest's flags' " \
                             "places")
#define GTEST_FLAG_GET(...)                                                           \
  GILD_DETAIL_GTEST_UNMAPPED("GTEST_FLAG_GET",                                        \
                             "gild's options and variables take GoogleTest's flags' " \
                             "places")
