// The texts of gild/compat/doctest.hpp: the binary, unary, throw and message
// checks' failure texts as the fatal macros raise them, what WARN and
// MESSAGE write, a doctest::StringMaker shown in a check, and the decorators
// and test suites as they become a case's name and marks.

#include <gtest/gtest.h>

#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

// GoogleTest's FAIL gives way to doctest's.
#undef FAIL
#include "gild/compat/doctest.hpp"

namespace {

// Has equality for the checks but no stream operator, so the text a failed check shows for it
// comes from the StringMaker below.
struct Millis {
  long long value = 0;
  bool operator==(const Millis& other) const { return value == other.value; }
};

}  // namespace

// A specialization has to be declared in a namespace that encloses the template, so the unnamed
// namespace is closed before it and opened again after it. It also has to stand before the first
// check that shows a Millis.
template <>
struct doctest::StringMaker<Millis> {
  static String convert(const Millis& millis) { return (std::to_string(millis.value) + "ms").c_str(); }
};

namespace {

// Gives the message of the gild::Failure that a fatal macro raises. Exceptions of other types pass
// through and fail the calling test.
template <class Check>
std::string raised(Check&& check) {
  try {
    check();
  } catch (const gild::Failure& failure) {
    return failure.message();
  }
  // Marks a check that raised nothing; no wanted text in the table equals it, so a check that
  // passes by mistake shows as a mismatch.
  return "(nothing raised)";
}

struct Raised {
  std::string text;
  std::string wanted;
};

// The comparison macros take their operands as two arguments and report them as left and right, as
// the expression form does. Two rows differ from the macro as written: REQUIRE_MESSAGE names
// itself REQUIRE and puts its joined message on a line of its own after the operands, and FAIL
// raises its joined text with nothing before it.
TEST(DoctestChecks, FailureTextsNameTheMacroAsWritten) {
  const int three = 3;
  const std::vector<Raised> table = {
      {raised([&] { REQUIRE_EQ(three, 4); }),
       "assertion `REQUIRE_EQ(three, 4)` failed\n  left: 3\n right: 4"},
      {raised([&] { REQUIRE_NE(three, 3); }),
       "assertion `REQUIRE_NE(three, 3)` failed\n  left: 3\n right: 3"},
      {raised([&] { REQUIRE_LT(three, 1); }),
       "assertion `REQUIRE_LT(three, 1)` failed\n  left: 3\n right: 1"},
      {raised([&] { REQUIRE_GE(three, 9); }),
       "assertion `REQUIRE_GE(three, 9)` failed\n  left: 3\n right: 9"},
      {raised([&] { REQUIRE(three == 4); }), "assertion `REQUIRE(three == 4)` failed\n  left: 3\n right: 4"},
      {raised([] { REQUIRE_EQ(Millis{3000}, Millis{2000}); }),
       "assertion `REQUIRE_EQ(Millis{3000}, Millis{2000})` failed\n  left: 3000ms\n right: 2000ms"},
      {raised([] { REQUIRE(1.5 == doctest::Approx(1.6)); }),
       "assertion `REQUIRE(1.5 == doctest::Approx(1.6))` failed\n  left: 1.5\n right: Approx( 1.6 )"},
      {raised([] { REQUIRE_THROWS_AS(static_cast<void>(0), std::out_of_range); }),
       "assertion `REQUIRE_THROWS_AS(static_cast<void>(0), std::out_of_range)` failed: nothing was thrown"},
      {raised([] {
         // The type is right here and only the message differs. The next row has the right message
         // and the wrong type, so each half of the check is seen to fail alone, with its own text.
         REQUIRE_THROWS_WITH_AS(throw std::invalid_argument("late"), "early", std::invalid_argument);
       }),
       "assertion `REQUIRE_THROWS_WITH_AS(throw std::invalid_argument(\"late\"), \"early\", "
       "std::invalid_argument)` "
       "failed: the exception's message differs\n"
       " message: \"late\"\n"
       "  wanted: \"early\""},
      {raised(
           [] { REQUIRE_THROWS_WITH_AS(throw std::runtime_error("late"), "late", std::invalid_argument); }),
       "assertion `REQUIRE_THROWS_WITH_AS(throw std::runtime_error(\"late\"), \"late\", "
       "std::invalid_argument)` "
       "failed: an exception of another type was thrown\n"
       " wanted: std::invalid_argument\n"
       " thrown: std::runtime_error: \"late\""},
      {raised([] { REQUIRE_NOTHROW(throw std::runtime_error("late")); }),
       "assertion `REQUIRE_NOTHROW(throw std::runtime_error(\"late\"))` failed: an exception was thrown\n"
       " thrown: std::runtime_error: \"late\""},
      {raised([&] { REQUIRE_MESSAGE(three == 4, "three is ", three); }),
       "assertion `REQUIRE(three == 4)` failed\n  left: 3\n right: 4\nthree is 3"},
      {raised([] { FAIL("the unit ", "h", " is wrong"); }), "the unit h is wrong"},
  };
  for (const Raised& row : table) EXPECT_EQ(row.text, row.wanted);
}

// What the case prints: WARN's failures and MESSAGE's texts.
template <class Write>
std::string printed(Write&& write) {
  std::ostringstream out;
  // Sends std::cout into the local stream and keeps the old buffer. It has to be put back before
  // returning, since `out` is destroyed then and std::cout would be left with a dangling buffer.
  std::streambuf* const was = std::cout.rdbuf(out.rdbuf());
  write();
  std::cout.rdbuf(was);
  return out.str();
}

// A failed WARN writes the same text a fatal check would raise, after "warning: " and with a line
// break at the end. If one raised instead, the exception would leave printed() and fail the test.
TEST(DoctestChecks, WarningsAndMessagesArePrintedNotRaised) {
  const int three = 3;
  EXPECT_EQ(printed([&] { WARN(three == 4); }),
            "warning: assertion `WARN(three == 4)` failed\n  left: 3\n right: 4\n");
  EXPECT_EQ(printed([&] { WARN_GT(three, 4); }),
            "warning: assertion `WARN_GT(three, 4)` failed\n  left: 3\n right: 4\n");
  // A WARN that holds writes nothing at all.
  EXPECT_EQ(printed([&] { WARN(three == 3); }), "");
  EXPECT_EQ(printed([&] { MESSAGE("read ", three, " units"); }), "message: read 3 units\n");
  // Parts joined by `<<` have to give the same text as parts separated by commas in the line
  // above.
  EXPECT_EQ(printed([&] { MESSAGE("read " << three << " units"); }), "message: read 3 units\n");
}

// doctest_spec collects what the decorators set, and doctest_case combines it with the name of the
// enclosing suite. An empty suite name gives an empty group, not a group holding an empty name.
TEST(DoctestCases, DecoratorsAndSuitesBecomeTheCasesNameAndMarks) {
  using gild::detail::compat::doctest_case;
  using gild::detail::compat::doctest_spec;
  const auto plain = doctest_case(doctest_spec("adds"), "");
  EXPECT_EQ(plain.name, "adds");
  EXPECT_TRUE(plain.group.empty());
  const auto in_suite = doctest_case(doctest_spec("adds"), "math");
  EXPECT_EQ(in_suite.group, std::vector<std::string>{"math"});
  // Decorators chain from left to right, starting from the plain name; the skip mark has to
  // survive the timeout applied after it.
  const auto skipped = doctest_case(doctest_spec("slow" * doctest::skip() * doctest::timeout(2)), "");
  EXPECT_TRUE(skipped.ignore);
  EXPECT_EQ(skipped.ignore_reason, "skipped by doctest::skip()");
  const auto failing = doctest_case(doctest_spec("broken" * doctest::should_fail()), "");
  EXPECT_EQ(failing.should_fail, gild::ShouldFail::Mode::Yes);
  // The decorator's argument decides: skip(false) leaves the case to run.
  EXPECT_FALSE(doctest_case(doctest_spec("fine" * doctest::skip(false)), "").ignore);
  // A test_suite decorator replaces the enclosing suite: the group is "other" alone, with "math"
  // neither kept nor nested.
  const auto moved = doctest_case(doctest_spec("adds" * doctest::test_suite("other")), "math");
  EXPECT_EQ(moved.group, std::vector<std::string>{"other"});
}

}  // namespace
