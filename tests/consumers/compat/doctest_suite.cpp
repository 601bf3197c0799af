/*
 * Defined before the include to request a main for the suite's single case.
 */
#define DOCTEST_CONFIG_IMPLEMENT_WITH_MAIN
#include <doctest/doctest.h>

TEST_SUITE("numbers") {
  TEST_CASE("add up") { CHECK_EQ(1 + 1, 2); }
}
