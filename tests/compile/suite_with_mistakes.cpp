// A suite that compiles as it stands; each BREAK_... macro puts one mistake
// into it, which must stop the compiler with gild's message for it.

#include <exception>
#include <stdexcept>

#include "gild/gild.hpp"

namespace {

struct Opaque {
  int value;
  bool operator==(const Opaque&) const = default;
};

GILD_TEST(compares) {
#if defined(BREAK_UNPRINTABLE)
  gild::check_eq(Opaque{1}, Opaque{2});
#else
  gild::check_eq(Opaque{1}.value, Opaque{1}.value);
#endif
}

GILD_TEST(throws) {
#if defined(BREAK_THROWS_TEXT)
  gild::check_throws<int>([] { throw 1; }, "one");
#else
  gild::check_throws<std::runtime_error>([] { throw std::runtime_error("one"); }, "one");
#endif
#if defined(BREAK_THROWS_WITH_TYPE)
  gild::expect_throws_with<int>([] { throw 1; }, "one");
#else
  gild::expect_throws_with<std::runtime_error>([] { throw std::runtime_error("one"); }, "one");
#endif
}

// An expression check takes a value it cannot print; it refuses && and ||.
GILD_TEST(expressions) {
  GILD_CHECK(Opaque{1} == Opaque{1});
  GILD_EXPECT((true && Opaque{1}.value == 1));
#if defined(BREAK_EXPRESSION_AND)
  GILD_CHECK(Opaque{1}.value == 1 && true);
#endif
#if defined(BREAK_EXPRESSION_OR)
  GILD_EXPECT(false || Opaque{1}.value == 1);
#endif
}

#if defined(BREAK_TEXT_NAME)
GILD_TEST("a text where the identifier goes") {}
#endif

// The macros of suites ported from other frameworks, under the same warnings.
GILD_TEST(named, "a display name") { gild::expect(true); }

GILD_GROUP("group") {
  GILD_TEST(sections) {
    GILD_SECTION("one") { gild::check_contains("abc", "b"); }
  }
}

struct Fixture {
  int value = 1;
};

GILD_TEST_F(Fixture, uses_the_fixture) { gild::expect_eq(value, 1); }

constexpr int rows[] = {1, 2};

GILD_TEST_P(per_row, rows, row) { gild::expect_gt(row, 0); }

GILD_TEST_T(per_type, T, int, long) {
  const gild::Context context("typed");
  gild::check_eq(T{}, T{});
}

#if defined(BREAK_DUPLICATE)
constexpr auto tests = gild::table(compares, throws, compares.ignored());
#else
constexpr auto tests = gild::table(compares, throws);
#endif

}  // namespace

int main(int argc, char** argv) { return gild::run_main(argc, argv, {.table = tests}); }
