/*
 * Checks the text helpers, average and Price, and tries out Catch2's matchers, Approx, messages
 * and typed cases along the way. The StringMaker for Price has to stand before the cases, because
 * Catch2 picks it when it prints a Price in a check. Typed cases run once per listed type under
 * the name TestType. Cases that call on_purpose() pass while it returns false and otherwise meet
 * one wrong value or one stray exception.
 */
#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <catch2/catch.hpp>

#include "inventory.hpp"
#include "on_purpose.hpp"

namespace Catch {
// Prices print as money in failure reports.
template <>
struct StringMaker<shop::Price> {
  static std::string convert(const shop::Price& price) {
    // Cents below ten get a leading zero: 1250 gives "$12.50", while 1205 leaves 5 and gives
    // "$12.05".
    return "$" + std::to_string(price.cents / 100) + "." + (price.cents % 100 < 10 ? "0" : "") +
           std::to_string(price.cents % 100);
  }
};
}  // namespace Catch

using Catch::Matchers::Contains;
using Catch::Matchers::EndsWith;
using Catch::Matchers::StartsWith;

TEST_CASE("trim drops spaces at both ends", "[text]") {
  CHECK(shop::trim("  apple ") == "apple");
  CHECK(shop::trim("\tpear") == "pear");
  CHECK(shop::trim("   ").empty());
  CHECK(shop::trim("\t \t").empty());
}

TEST_CASE("split cuts at every separator", "[text]") {
  // The blanks around "pear" and before "fig" go because split trims its parts.
  const auto parts = shop::split("apple, pear ,fig", ',');
  REQUIRE(parts.size() == 3);
  CHECK(parts[0] == "apple");
  CHECK(parts[1] == "pear");
  CHECK(parts[2] == "fig");
  CHECK(parts == std::vector<std::string>{"apple", "pear", "fig"});
}

TEST_CASE("split of an empty text gives nothing", "[text]") { CHECK(shop::split("", ',').empty()); }

TEST_CASE("averages are near what they should be", "[numbers]") {
  // 0.1, 0.2 and 0.3 have no exact binary form, so the mean is compared with a tolerance and not
  // with plain equality.
  const double mean = shop::average({0.1, 0.2, 0.3});
  CHECK(mean == Approx(0.2));
  CHECK(mean == Approx(0.2).epsilon(1e-12));
  // margin is an absolute distance, so 0.21 with 0.02 accepts 0.19 to 0.23. epsilon above is
  // relative to the value.
  CHECK(Approx(0.21).margin(0.02) == mean);
  CHECK(mean != Approx(0.3));
  CHECK_THAT(mean, Catch::Matchers::WithinRel(0.2, 1e-9));
  CHECK_THAT(mean, Catch::Matchers::WithinAbs(0.2, 1e-9) && !Catch::Matchers::WithinAbs(0.3, 1e-3));
  // The sum is the next double above 0.3, one step away, so two steps are enough. Zero steps below
  // asks for the same value.
  CHECK_THAT(0.1 + 0.2, Catch::Matchers::WithinULP(0.3, 2));
  CHECK_THAT(1.0f, Catch::Matchers::WithinULP(1.0f, 0));
  CHECK(shop::average({}) == 0.0);
}

TEST_CASE("prices compare by cents", "[numbers]") {
  const shop::Price price{1250};
  CHECK(price == shop::Price{1250});
  CHECK_FALSE(price == shop::Price{1205});
  CHECK(Catch::Detail::stringify(price) == "$12.50");
}

TEST_CASE("context shows on every check", "[context]") {
  const std::string name = "apple";
  const int count = 3;
  CAPTURE(name, count);
  INFO("checking the basket");
  // INFO and CAPTURE last until their scope ends; an unscoped message is dropped after the next
  // assertion.
  UNSCOPED_INFO("an unscoped message");
  CHECK(name.size() == 5);
  CHECK(count == 3);
  WARN("warnings do not fail a case");
  SUCCEED();
}

TEMPLATE_TEST_CASE("numbers of any width add", "[numbers][template]", int, long, std::int64_t) {
  const TestType left = 2;
  const TestType right = 3;
  CHECK(left + right == TestType{5});
  REQUIRE(sizeof(TestType) >= sizeof(int));
}

// The map type has a comma of its own, so it needs parentheses to reach the macro as one argument.
TEMPLATE_TEST_CASE("containers start empty", "[template]", std::vector<int>, std::string,
                   (std::map<std::string, int>)) {
  TestType container;
  CHECK(container.empty());
  CHECK(container.size() == 0);
  SECTION("and stay empty when cleared") {
    container.clear();
    CHECK(container.empty());
  }
}

TEMPLATE_TEST_CASE("pairs hold what they were given", "[template]", (std::pair<int, int>),
                   (std::pair<std::string, int>)) {
  // The braces value-initialize the pair, so ints are 0 and not indeterminate.
  const TestType pair{};
  CHECK(pair == TestType{});
}

TEST_CASE("text matchers combine", "[text][matchers]") {
  const std::string line = "apple,3";
  CHECK_THAT(line, StartsWith("apple") && EndsWith("3"));
  CHECK_THAT(line, Contains(",") || Contains(";"));
  // The negation covers the whole group: neither the start nor the end may match.
  CHECK_THAT(line, !(StartsWith("pear") || EndsWith("4")));
  CHECK_THAT(line, Contains("APPLE", Catch::CaseSensitive::No));
  CHECK_THAT(line, StartsWith("APP", Catch::CaseSensitive::No));
  CHECK_THAT(line, Catch::Matchers::Equals("apple,3"));
  CHECK_THAT(line, Catch::Matchers::Matches("[a-z]+,[0-9]"));
}

TEST_CASE("on purpose: a matcher that does not match", "[text][matchers][on_purpose]") {
  const std::string line = "apple,3";
  CHECK_THAT(line, StartsWith(on_purpose() ? "pear" : "apple"));
  CHECK_THAT(line, EndsWith("3"));
}

TEST_CASE("on purpose: a price that differs", "[numbers][on_purpose]") {
  // With the switch on, the report shows both sides through StringMaker, as "$12.99" and "$12.50".
  const shop::Price price{on_purpose() ? 1299 : 1250};
  CHECK(price == shop::Price{1250});
}

TEST_CASE("on purpose: a failure that goes on", "[context][on_purpose]") {
  int reached = 0;
  // FAIL_CHECK records a failure and goes on, so reached still becomes 1 and the last check
  // passes.
  if (on_purpose()) FAIL_CHECK("the first count was wrong");
  ++reached;
  CHECK(reached == 1);
}

TEST_CASE("on purpose: a value that is not near", "[numbers][on_purpose]") {
  const double mean = shop::average({1.0, 2.0});
  CHECK(mean == Approx(on_purpose() ? 1.6 : 1.5));
  CHECK_THAT(mean, Catch::Matchers::WithinAbs(1.5, 0.01));
}

TEMPLATE_TEST_CASE("on purpose: one type of two fails", "[template][on_purpose]", int, double) {
  // 1 / 2 is 0 for int and 0.5 for double, so the comparison with 0 below fails for double alone.
  const TestType half = TestType{1} / TestType{2};
  if (on_purpose()) {
    CHECK(half == TestType{0});
  } else {
    CHECK(half == half);
  }
}

TEST_CASE("on purpose: an exception that leaves a case", "[errors]") {
  shop::Inventory inventory;
  // The stock is empty, so remove throws. No macro around it expects that, so the framework itself
  // catches the exception and fails the case.
  if (on_purpose()) inventory.remove("apple", 1);
  CHECK(inventory.empty());
}
