/*
 * Checks parse_duration and seconds, and shows doctest's decorators and its StringMaker at work on
 * Millis. The specialization has to come before the cases that compare Millis values, since their
 * reports print through it. One suite spans the cases from TEST_SUITE_BEGIN to TEST_SUITE_END.
 * Cases that call on_purpose() pass while it returns false.
 */
#include <stdexcept>
#include <string>

#include <doctest/doctest.h>

#include "on_purpose.hpp"
#include "ring.hpp"

namespace {

// Durations print with their unit in failure reports.
struct Millis {
  long long value = 0;
  bool operator==(const Millis& other) const { return value == other.value; }
};

}  // namespace

namespace doctest {
template <>
struct StringMaker<Millis> {
  // doctest's String copies the characters, so the temporary std::string may end with this
  // statement.
  static String convert(const Millis& millis) { return (std::to_string(millis.value) + "ms").c_str(); }
};
}  // namespace doctest

TEST_SUITE_BEGIN("duration");

TEST_CASE("whole units add up") {
  CHECK_EQ(ring::parse_duration("1h"), 3600000);
  CHECK_EQ(ring::parse_duration("2m"), 120000);
  CHECK_EQ(ring::parse_duration("3s"), 3000);
  CHECK_EQ(ring::parse_duration("250ms"), 250);
  // 1 * 3600000 + 30 * 60000 = 5400000.
  CHECK(ring::parse_duration("1h30m") == 5400000);
}

TEST_CASE("bad durations are refused") {
  CHECK_THROWS_AS(ring::parse_duration(""), std::invalid_argument);
  // The number 5 is read first, so the complaint is about the unit. "h" and "ms" below have no
  // digits and fail one step earlier.
  CHECK_THROWS_WITH(ring::parse_duration("5x"), "unknown unit \"x\"");
  CHECK_THROWS_WITH_AS(ring::parse_duration("h"), "no number at \"h\"", std::invalid_argument);
  REQUIRE_THROWS(ring::parse_duration("ms"));
}

TEST_CASE("seconds are near what they should be") {
  CHECK(ring::seconds(1500) == doctest::Approx(1.5));
  CHECK(ring::seconds(333) == doctest::Approx(0.333));
  // epsilon is a relative tolerance, here one percent.
  CHECK(doctest::Approx(0.1).epsilon(0.01) == ring::seconds(100));
  CHECK(ring::seconds(1) != doctest::Approx(0.002));
  CHECK_EQ(ring::seconds(2000), doctest::Approx(2.0));
}

TEST_CASE("durations print through their StringMaker") {
  const Millis parsed{ring::parse_duration("2s")};
  CHECK_EQ(parsed, Millis{2000});
  CHECK(doctest::toString(parsed) == "2000ms");
}

// The limit is in seconds. The text gives 1000 + 1 = 1001.
TEST_CASE("a slow case has a time limit" * doctest::timeout(30)) {
  CHECK_EQ(ring::parse_duration("1s1ms"), 1001);
}

// The false check does no harm because a default run leaves the body out.
TEST_CASE("a case that is skipped" * doctest::skip()) { CHECK(false); }

// "1s" gives 1000, not 1; the failed check is what makes the case pass.
TEST_CASE("a case that must fail" * doctest::should_fail()) { CHECK_EQ(ring::parse_duration("1s"), 1); }

// The check holds, and the decorator would let the case pass even if it did not.
TEST_CASE("a case that may fail" * doctest::may_fail()) { CHECK_EQ(ring::parse_duration("1m"), 60000); }

TEST_CASE("on purpose: a duration that differs") {
  const Millis parsed{ring::parse_duration(on_purpose() ? "3s" : "2s")};
  CHECK_EQ(parsed, Millis{2000});
}

TEST_CASE("on purpose: a value that is not near") {
  CHECK(ring::seconds(1500) == doctest::Approx(on_purpose() ? 1.6 : 1.5));
}

TEST_CASE("on purpose: an explicit failure") {
  if (on_purpose()) FAIL("the duration was not parsed");
  CHECK(true);
}

TEST_CASE("on purpose: a failure that goes on") {
  int reached = 0;
  if (on_purpose()) FAIL_CHECK("the first unit was wrong");
  ++reached;
  CHECK_EQ(reached, 1);
}

TEST_CASE("on purpose: an exception that leaves a case") {
  // "x" has no number, so parse_duration throws and doctest reports the uncaught exception as a
  // failure.
  if (on_purpose()) static_cast<void>(ring::parse_duration("x"));
  CHECK(true);
}

TEST_SUITE_END();
