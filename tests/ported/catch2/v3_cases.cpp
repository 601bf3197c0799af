// The Catch2 v3 names, written as Catch2 v3's documentation writes them:
// the split headers, ContainsSubstring, Catch::Approx, SKIP, and cases that
// share a file marked [#name] or [serial].

#include <catch2/catch_approx.hpp>
#include <catch2/catch_template_test_macros.hpp>
#include <catch2/catch_test_macros.hpp>
#include <catch2/generators/catch_generators.hpp>
#include <catch2/matchers/catch_matchers_floating_point.hpp>
#include <catch2/matchers/catch_matchers_string.hpp>

#include <cstdio>
#include <fstream>
#include <string>

#include "inventory.hpp"

using Catch::Approx;
using Catch::Matchers::ContainsSubstring;
using Catch::Matchers::WithinAbs;

TEST_CASE("v3: substrings are matched", "[v3][matchers]") {
  shop::Inventory inventory;
  inventory.add("apple", 2);
  REQUIRE_THAT(inventory.summary(), ContainsSubstring("apple=2"));
  // Case is ignored for this matcher, so "APPLE" is found in "apple=2".
  CHECK_THAT(inventory.summary(), ContainsSubstring("APPLE", Catch::CaseSensitive::No));
}

TEST_CASE("v3: Approx is Catch's", "[v3][numbers]") {
  CHECK(shop::average({1.0, 2.0}) == Approx(1.5));
  CHECK_THAT(shop::average({1.0, 2.0}), WithinAbs(1.5, 1e-9));
}

TEST_CASE("v3: a case that skips itself", "[v3]") {
  // SKIP ends the case here and reports it as skipped, so the FAIL below does not run.
  SKIP("the stock service is not running");
  FAIL("never reached");
}

// The [.] tag keeps the case out of a default run; it has to be selected by name or tag.
TEST_CASE("v3: a hidden case", "[.][v3]") { FAIL("runs only when asked for"); }

TEST_CASE("v3: values from a generator", "[v3][generate]") {
  // Runs for 1 and 2; the end value 3 is left out.
  const int count = GENERATE(range(1, 3));
  shop::Inventory inventory;
  inventory.add("apple", count);
  CHECK(inventory.count("apple") == count);
}

TEMPLATE_TEST_CASE("v3: counts of any width", "[v3][template]", int, long) {
  CHECK(TestType{2} + TestType{2} == TestType{4});
}

TEST_CASE("v3: the shared file is written", "[v3][#shared_file]") {
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // read below opens the file.
  std::ofstream("ported_catch2_v3_shared.txt") << "written\n";
  std::string line;
  std::getline(std::ifstream("ported_catch2_v3_shared.txt"), line);
  CHECK(line == "written");
}

TEST_CASE("v3: the shared file is removed", "[v3][#shared_file]") {
  // Writes the file itself, so the removal works whether or not the case above has run. Both use
  // one path and would disturb each other if they overlapped.
  std::ofstream("ported_catch2_v3_shared.txt") << "removed\n";
  CHECK(std::remove("ported_catch2_v3_shared.txt") == 0);
}

// The body needs no work of its own; SUCCEED gives the case one assertion.
TEST_CASE("v3: nothing else runs beside this one", "[v3][serial]") { SUCCEED(); }
