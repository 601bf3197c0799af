// One failing check per case, each a row of the failure-text table in
// tests/cli/test_compat_gtest.py: that table pins the exact text of each.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

// Sets off assertions of many kinds with fixed operands, mostly so that they fail, and then
// exercises fixture hooks and cases that must not overlap. The Texts cases are independent
// one-liners whose values, expressions and messages all enter the report, so rewording one changes
// its text. The later fixtures do share state: SuiteHooks counts its set-ups in a static member,
// and Journal counts the cases that hold it at one moment.
int three() { return 3; }

[[noreturn]] void abort_with(const char* message) {
  // Standard error is unbuffered, so the message is out before abort ends the process without
  // flushing streams.
  std::fputs(message, stderr);
  std::abort();
}

struct Point {
  int x;
  int y;
  // EXPECT_EQ on two points needs this comparison; PrintTo below gives their text in the failure.
  bool operator==(const Point&) const = default;
};

// NOLINTNEXTLINE(readability-identifier-naming): GoogleTest's hook
void PrintTo(const Point& point, std::ostream* stream) {
  *stream << "Point(" << point.x << ", " << point.y << ")";
}

TEST(Texts, Eq) { EXPECT_EQ(three(), 4); }
// The message reads "three is 3, true", as GoogleTest writes a bool as a word.
TEST(Texts, NeWithMessage) { EXPECT_NE(three(), 3) << "three is " << 3 << ", " << true; }
TEST(Texts, Lt) { ASSERT_LT(three(), 2); }
TEST(Texts, Ge) { EXPECT_GE(-1, 1u); }
// The macro receives only the finished bool, so it can show the expression but not that three()
// gave 3.
TEST(Texts, True) { EXPECT_TRUE(three() == 4); }
TEST(Texts, False) { ASSERT_FALSE(three() == 3) << "fatal"; }
TEST(Texts, Streq) { EXPECT_STREQ("abc", "abd"); }
TEST(Texts, StreqNull) { EXPECT_STREQ(nullptr, "abc"); }
TEST(Texts, Strne) { EXPECT_STRNE("abc", "abc"); }
TEST(Texts, Strcaseeq) { EXPECT_STRCASEEQ("abc", "ABD"); }
// The two differ by about 1e-7, far more than the 4 units in the last place that EXPECT_DOUBLE_EQ
// allows.
TEST(Texts, DoubleEq) { EXPECT_DOUBLE_EQ(0.1 + 0.2, 0.3000001); }
TEST(Texts, FloatEq) { EXPECT_FLOAT_EQ(1.0f, 1.001f); }
TEST(Texts, Near) { EXPECT_NEAR(1.0, 1.5, 0.25); }
TEST(Texts, Throw) { EXPECT_THROW(three(), std::runtime_error); }
// std::logic_error and std::runtime_error are siblings, neither derived from the other, so this is
// a throw of the wrong type.
TEST(Texts, ThrowOther) { EXPECT_THROW(throw std::logic_error("wrong"), std::runtime_error); }
TEST(Texts, AnyThrow) { EXPECT_ANY_THROW(three()); }
TEST(Texts, NoThrow) { EXPECT_NO_THROW(throw std::runtime_error("boom")); }
TEST(Texts, Fail) { FAIL() << "gave up"; }
// Leaving with status 0 is not a death: EXPECT_DEATH wants a nonzero status or a signal.
TEST(Texts, Death) { EXPECT_DEATH(std::exit(0), ""); }
// The child does die, but it wrote "bad state", which the pattern does not match.
TEST(Texts, DeathPattern) { ASSERT_DEATH(abort_with("bad state\n"), "no such file"); }
TEST(Texts, ExitCode) { EXPECT_EXIT(std::exit(1), ::testing::ExitedWithCode(3), "") << "wrong code"; }
TEST(Texts, KilledBySignal) { EXPECT_EXIT(std::exit(0), ::testing::KilledBySignal(SIGABRT), ""); }
TEST(Texts, AddFailure) { ADD_FAILURE() << "noted"; }
TEST(Texts, Trace) {
  SCOPED_TRACE("outer");
  // Both traces are in scope at the failure below; a trace takes anything that can be streamed,
  // here a number.
  SCOPED_TRACE(42);
  EXPECT_EQ(1, 2);
}
TEST(Texts, HasSubstr) { EXPECT_THAT(std::string("abc"), ::testing::HasSubstr("x")); }
TEST(Texts, StartsWith) { EXPECT_THAT(std::string("abc"), ::testing::StartsWith("b")); }
TEST(Texts, EndsWith) { EXPECT_THAT(std::string("abc"), ::testing::EndsWith("b")); }
TEST(Texts, NotMatcher) { EXPECT_THAT(std::string("abc"), ::testing::Not(::testing::HasSubstr("b"))); }
TEST(Texts, EqMatcher) { EXPECT_THAT(three(), ::testing::Eq(4)); }
TEST(Texts, ElementsAre) { EXPECT_THAT(std::vector<int>({1, 2}), ::testing::ElementsAre(1, 3)); }
TEST(Texts, UnorderedElementsAre) {
  // Each element can pair with one matcher only, so the single 2 satisfies one of them and 1
  // satisfies neither.
  EXPECT_THAT(std::vector<int>({1, 2}), ::testing::UnorderedElementsAre(2, 2));
}
TEST(Texts, IsEmpty) { EXPECT_THAT(std::vector<int>({1}), ::testing::IsEmpty()) << "one element"; }
TEST(Texts, PrintTo) { EXPECT_EQ(Point({1, 2}), Point({2, 1})); }
TEST(Texts, Skip) { GTEST_SKIP() << "not today"; }
TEST(Texts, AssertionResult) {
  const auto even = [](int n) {
    if (n % 2 == 0) return ::testing::AssertionSuccess();
    // The text streamed into the result becomes part of the failure, so the report says "3 is odd"
    // and not just that a condition was false.
    return ::testing::AssertionFailure() << n << " is odd";
  };
  EXPECT_TRUE(even(three()));
}

class FailingSetUp : public ::testing::Test {
 protected:
  // A fatal failure here skips the body but not TearDown, so the case reports "in set-up" and
  // "tear-down ran" and leaves out "the body ran".
  void SetUp() override { ASSERT_EQ(1, 2) << "in set-up"; }
  void TearDown() override { ADD_FAILURE() << "tear-down ran"; }
};

TEST_F(FailingSetUp, BodySkipped) { ADD_FAILURE() << "the body ran"; }

// SetUpTestSuite once for the fixture's cases, however many run at once;
// TearDownTestSuite once the run has ended, which it tells on standard error.
class SuiteHooks : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ++set_ups; }
  static void TearDownTestSuite() { std::fprintf(stderr, "TearDownTestSuite after %d set-up\n", set_ups); }
  static int set_ups;
};

int SuiteHooks::set_ups = 0;

// Holds in whatever order the three cases run, or if one runs alone, provided the set-up came
// first and only once.
TEST_F(SuiteHooks, First) { EXPECT_EQ(set_ups, 1); }
TEST_F(SuiteHooks, Second) { EXPECT_EQ(set_ups, 1); }
TEST_F(SuiteHooks, Third) { EXPECT_EQ(set_ups, 1); }

// A SetUpTestSuite that fails fails each case of its fixture.
class BrokenSuite : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { FAIL() << "no database"; }
};

// The body is empty, so a failure of this case can come only from the suite's set-up.
TEST_F(BrokenSuite, One) {}
TEST_F(BrokenSuite, Two) {}

// A fixture whose cases hold a resource: none of them runs beside another,
// which each finds out for itself while it holds it.
class Journal : public ::testing::Test {
 protected:
  static void hold() {
    // fetch_add returns the value before the addition: 0 for a case alone, 1 for one that enters
    // while another is still in its sleep. The 20 milliseconds make such an overlap likely to be
    // seen.
    const int before = writers.fetch_add(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    writers.fetch_sub(1);
    EXPECT_EQ(before, 0) << "another Journal case ran beside this one";
  }
  static std::atomic<int> writers;
};

// Atomic because cases may run on several threads, where a plain counter could lose an update and
// hide an overlap.
std::atomic<int> Journal::writers{0};
GILD_GTEST_RESOURCES(Journal, "journal", "disk");

// Each of the three cases holds once for at least 20 milliseconds, so one after another they need
// 60 or more.
TEST_F(Journal, First) { hold(); }
TEST_F(Journal, Second) { hold(); }
TEST_F(Journal, Third) { hold(); }

// A fixture whose cases run beside no other case.
class Migration : public ::testing::Test {};
GILD_GTEST_SERIAL(Migration);

TEST_F(Migration, RunsAlone) { SUCCEED(); }

}  // namespace
