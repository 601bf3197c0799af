/*
 * Defined before the include to request a main; the case checks equality, then a prefix.
 */
#define CATCH_CONFIG_MAIN
#include <catch2/catch.hpp>

#include <string>

TEST_CASE("strings join", "[text]") {
  const std::string joined = std::string("a") + "b";
  REQUIRE(joined == "ab");
  CHECK_THAT(joined, Catch::Matchers::StartsWith("a"));
}
