/*
 * Checks ring::Buffer with doctest's macros: order of items, overwriting when full, and errors
 * when empty. doctest runs a case again from its top for each path through its subcases, so the
 * setup above a SUBCASE, or a fixture's constructor, gives each path a buffer of its own. Cases
 * that call on_purpose() pass while it returns false and otherwise meet one wrong expectation.
 */
#include <stdexcept>
#include <string>

#include <doctest/doctest.h>

#include "on_purpose.hpp"
#include "ring.hpp"

TEST_SUITE("buffer") {
  TEST_CASE("a new buffer is empty") {
    const ring::Buffer<int> buffer(3);
    CHECK(buffer.empty());
    CHECK_FALSE(buffer.full());
    CHECK_EQ(buffer.size(), 0u);
    CHECK_EQ(buffer.capacity(), 3u);
  }

  TEST_CASE("pushing and popping") {
    ring::Buffer<int> buffer(3);
    buffer.push(1);
    buffer.push(2);
    REQUIRE_EQ(buffer.size(), 2u);

    SUBCASE("pop gives the oldest first") {
      CHECK_EQ(buffer.pop(), 1);
      CHECK_EQ(buffer.pop(), 2);
      CHECK(buffer.empty());
    }
    SUBCASE("a full buffer drops its oldest") {
      buffer.push(3);
      CHECK(buffer.full());
      // The buffer already holds 1, 2 and 3, so 4 takes the slot of 1: the size stays 3 and the
      // front moves to 2.
      buffer.push(4);
      CHECK_EQ(buffer.size(), 3u);
      CHECK_EQ(buffer.front(), 2);
      // Continues from the state above, so the pops have to give 2, 3 and 4.
      SUBCASE("and pops the rest in order") {
        CHECK_EQ(buffer.pop(), 2);
        CHECK_EQ(buffer.pop(), 3);
        CHECK_EQ(buffer.pop(), 4);
      }
    }
    SUBCASE("front does not pop") {
      // front is read several times in this subcase, and the size has to stay 2 throughout.
      CHECK_EQ(buffer.front(), 1);
      CHECK_NE(buffer.size(), 1u);
      CHECK_GT(buffer.size(), 1u);
      CHECK_GE(buffer.size(), 2u);
      CHECK_LT(buffer.front(), 2);
      CHECK_LE(buffer.front(), 1);
    }
  }

  TEST_CASE("an empty buffer refuses to pop") {
    ring::Buffer<std::string> buffer(1);
    CHECK_THROWS(buffer.pop());
    // pop throws before it changes anything, so it can be tried again in the next checks with the
    // same outcome.
    CHECK_THROWS_AS(buffer.pop(), std::out_of_range);
    CHECK_THROWS_WITH(buffer.pop(), "pop from an empty ring buffer");
    // The message comes first and the type second in this macro.
    CHECK_THROWS_WITH_AS(buffer.front(), "front of an empty ring buffer", std::out_of_range);
    REQUIRE_THROWS_AS(ring::Buffer<int>(0), std::invalid_argument);
    // The refused calls must leave the buffer usable: one push and one pop still work.
    CHECK_NOTHROW(buffer.push("x"));
    REQUIRE_NOTHROW(buffer.pop());
  }

  TEST_CASE("messages explain a check") {
    ring::Buffer<int> buffer(2);
    buffer.push(7);
    INFO("the buffer holds ", buffer.size(), " item");
    CAPTURE(buffer.capacity());
    CHECK_MESSAGE(buffer.front() == 7, "the first item stays in front");
    REQUIRE_MESSAGE(!buffer.full(), "one of two is not full");
    MESSAGE("messages do not fail a case");
    // The WARN forms report a false condition without failing the case.
    WARN(buffer.size() == 1u);
    WARN_EQ(buffer.capacity(), 2u);
  }

  TEST_CASE("unary checks") {
    ring::Buffer<int> buffer(1);
    CHECK_UNARY(buffer.empty());
    CHECK_UNARY_FALSE(buffer.full());
    REQUIRE_UNARY(buffer.capacity() == 1u);
  }
}

namespace {

// The member is built with capacity 3 before the constructor body runs, so the three pushes fill
// it exactly and drop nothing.
struct FullBuffer {
  FullBuffer() {
    buffer.push(10);
    buffer.push(20);
    buffer.push(30);
  }
  ring::Buffer<int> buffer{3};
};

}  // namespace

TEST_CASE_FIXTURE(FullBuffer, "a fixture starts full") {
  CHECK(buffer.full());
  CHECK_EQ(buffer.front(), 10);
}

TEST_CASE_FIXTURE(FullBuffer, "a fixture's subcases each start full") {
  SUBCASE("popping one") {
    buffer.pop();
    CHECK_EQ(buffer.size(), 2u);
  }
  SUBCASE("pushing one more") {
    // A fourth item overwrites 10, which makes 20 the oldest.
    buffer.push(40);
    CHECK_EQ(buffer.front(), 20);
  }
}

TEST_CASE_TEMPLATE("buffers of any type hold their capacity", T, int, double, std::string) {
  ring::Buffer<T> buffer(4);
  CHECK_EQ(buffer.capacity(), 4u);
  // T{} gives 0 or an empty string, which counts as an item like any other.
  buffer.push(T{});
  CHECK_EQ(buffer.size(), 1u);
}

TEST_CASE("on purpose: a size that is off by one") {
  ring::Buffer<int> buffer(2);
  buffer.push(1);
  CHECK_EQ(buffer.size(), on_purpose() ? 2u : 1u);
}

TEST_CASE("on purpose: a subcase that fails") {
  ring::Buffer<int> buffer(2);
  buffer.push(5);
  SUBCASE("this one passes") { CHECK_EQ(buffer.front(), 5); }
  SUBCASE("this one does not") {
    INFO("the front was read twice");
    // pop returns 5, so the comparison with 6 fails, and REQUIRE ends the run there.
    REQUIRE(buffer.pop() == (on_purpose() ? 6 : 5));
  }
}

TEST_CASE("on purpose: nothing is thrown") {
  ring::Buffer<int> buffer(1);
  buffer.push(1);
  if (on_purpose()) {
    // One item is in the buffer, so pop succeeds and the expected exception does not come.
    CHECK_THROWS_AS(buffer.pop(), std::out_of_range);
  } else {
    CHECK_NOTHROW(buffer.pop());
  }
}

TEST_CASE("on purpose: a message on a failing check") {
  CHECK_MESSAGE(!on_purpose(), "the check was told to fail");
}

TEST_CASE_TEMPLATE("on purpose: one type of two fails", T, int, double) {
  // Integer division gives 0 and double gives 0.5, so the check against 0 fails for double alone.
  const T half = T{1} / T{2};
  if (on_purpose()) {
    CHECK_EQ(half, T{0});
  } else {
    CHECK_EQ(half, half);
  }
}
