/*
 * Puts Inventory through additions, removals, queries and files with Catch2's macros. Catch2 runs
 * a case again from its top for each leaf section and each generated value, so the setup lines
 * above a section execute anew and no stock carries over. The two cases that save a stock use the
 * same path, so they must not overlap, and both remove the file at their end. Cases that call
 * on_purpose() swap in an expectation that cannot hold when it returns true.
 */
#include <cstdio>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <catch2/catch.hpp>

#include "inventory.hpp"
#include "on_purpose.hpp"

using shop::Inventory;

TEST_CASE("a new inventory is empty", "[inventory]") {
  const Inventory inventory;
  REQUIRE(inventory.empty());
  REQUIRE(inventory.size() == 0);
  CHECK(inventory.count("apple") == 0);
  CHECK(inventory.summary().empty());
}

TEST_CASE("adding and removing items", "[inventory]") {
  Inventory inventory;
  inventory.add("apple", 3);
  inventory.add("pear", 2);
  REQUIRE(inventory.size() == 2);

  SECTION("adding more of an item adds up") {
    inventory.add("apple", 4);
    CHECK(inventory.count("apple") == 7);
    CHECK(inventory.size() == 2);
  }
  SECTION("removing some leaves the rest") {
    inventory.remove("apple", 1);
    CHECK(inventory.count("apple") == 2);
    // Nested, so this run has already taken one apple: 3 - 1 = 2 are left, and removing 2 erases
    // the entry.
    SECTION("and removing the rest removes the item") {
      inventory.remove("apple", 2);
      CHECK(inventory.count("apple") == 0);
      CHECK(inventory.size() == 1);
    }
  }
  SECTION("removing too many throws") {
    // Each macro evaluates its expression, so the removal is tried twice. The second try still
    // finds 2 pears because a refused one changes nothing.
    CHECK_THROWS_AS(inventory.remove("pear", 3), std::out_of_range);
    CHECK_THROWS_WITH(inventory.remove("pear", 3), "only 2 of pear");
    CHECK(inventory.count("pear") == 2);
  }
}

TEST_CASE("bad additions are refused", "[inventory][errors]") {
  Inventory inventory;
  // The name is checked before the count, so a valid count of 1 does not help here.
  REQUIRE_THROWS(inventory.add("", 1));
  REQUIRE_THROWS_AS(inventory.add("", 1), std::invalid_argument);
  REQUIRE_THROWS_WITH(inventory.add("plum", 0), "cannot add 0 of plum");
  REQUIRE_THROWS_WITH(inventory.add("plum", -2),
                      Catch::Matchers::Contains("-2") && Catch::Matchers::EndsWith("plum"));
  // None of the refused additions may leave a "plum" entry behind: one in, one out has to bring
  // the size back to 0.
  REQUIRE_NOTHROW(inventory.add("plum", 1));
  CHECK_NOTHROW(inventory.remove("plum", 1));
  CHECK_FALSE(inventory.count("plum") > 0);
  REQUIRE_FALSE(inventory.size() != 0);
}

TEST_CASE("removing what is not there names it", "[inventory][errors]") {
  Inventory inventory;
  CHECK_THROWS_AS(inventory.remove("fig", 1), std::runtime_error);
  // The full message is "no fig in stock"; the matcher pins its start.
  CHECK_THROWS_WITH(inventory.remove("fig", 1), Catch::Matchers::StartsWith("no fig"));
}

TEST_CASE("the summary lists items in name order", "[inventory][text]") {
  Inventory inventory;
  // Added out of order on purpose: the sorting comes from the map, not from the calls.
  inventory.add("pear", 1);
  inventory.add("apple", 2);
  inventory.add("fig", 3);
  const std::string summary = inventory.summary();
  CHECK(summary == "apple=2, fig=3, pear=1");
  CHECK_THAT(summary, Catch::Matchers::StartsWith("apple") && Catch::Matchers::EndsWith("pear=1"));
  CHECK_THAT(summary, Catch::Matchers::Contains("fig=3"));
  CHECK_THAT(summary, !Catch::Matchers::Contains("plum"));
  CHECK_THAT(summary, Catch::Matchers::Equals("APPLE=2, FIG=3, PEAR=1", Catch::CaseSensitive::No));
  // Matches has to cover the whole text, so the separator is optional to let the last entry end
  // without one.
  CHECK_THAT(summary, Catch::Matchers::Matches("([a-z]+=[0-9]+(, )?)+"));
  REQUIRE_THAT(summary, Catch::Matchers::EndsWith("=1") || Catch::Matchers::EndsWith("=2"));
}

TEST_CASE("items come back as values", "[inventory]") {
  Inventory inventory;
  inventory.add("apple", 2);
  const std::vector<shop::Item> expected{{"apple", 2}};
  CHECK(inventory.items() == expected);
  CHECK(inventory.items().front() == shop::Item{"apple", 2});
}

namespace {

// Each case gets a fresh stock of three kinds.
class StockFixture {
 protected:
  // Protected is enough, since Catch2 derives the case's class from the fixture. A new object is
  // built for each run of a case.
  StockFixture() {
    stock.add("apple", 5);
    stock.add("pear", 3);
    stock.add("fig", 1);
  }

  Inventory stock;
};

}  // namespace

TEST_CASE_METHOD(StockFixture, "a fixture's stock is fresh for each case", "[inventory][fixture]") {
  CHECK(stock.size() == 3);
  stock.remove("fig", 1);
  CHECK(stock.size() == 2);
}

// The two sections are separate runs with separate fixture objects, which is why the second still
// finds 5 apples.
TEST_CASE_METHOD(StockFixture, "a fixture's sections each start from its stock", "[inventory][fixture]") {
  SECTION("selling every apple") {
    stock.remove("apple", 5);
    CHECK(stock.count("apple") == 0);
  }
  SECTION("selling one pear") {
    stock.remove("pear", 1);
    CHECK(stock.count("pear") == 2);
    CHECK(stock.count("apple") == 5);
  }
}

TEST_CASE("every positive count can be added", "[inventory][generate]") {
  const int count = GENERATE(1, 2, 5, 100);
  Inventory inventory;
  inventory.add("apple", count);
  CAPTURE(count);
  CHECK(inventory.count("apple") == count);
}

TEST_CASE("counts in a range add up", "[inventory][generate]") {
  // The end of range is left out, so first is 1, 2 or 3. With two values for second the case runs
  // six times.
  const int first = GENERATE(range(1, 4));
  const int second = GENERATE(10, 20);
  Inventory inventory;
  inventory.add("apple", first);
  inventory.add("apple", second);
  // The message is shown if a check in this scope fails, and tells which pair was in use.
  INFO("adding " << first << " then " << second);
  CHECK(inventory.count("apple") == first + second);
}

TEST_CASE("names from a list are stocked", "[inventory][generate]") {
  const std::vector<std::string> names{"apple", "pear", "fig"};
  // Plain GENERATE cannot use local variables; the COPY form captures names by value.
  const std::string name = GENERATE_COPY(from_range(names));
  Inventory inventory;
  inventory.add(name, 1);
  CHECK(inventory.count(name) == 1);
}

TEST_CASE("names as strings", "[inventory][generate]") {
  // Without as<std::string> the generator would hold the literals as C strings.
  const std::string name = GENERATE(as<std::string>{}, "kiwi", "lime");
  Inventory inventory;
  inventory.add(name, 2);
  CHECK(inventory.summary() == name + "=2");
}

TEST_CASE("a table of additions", "[inventory][generate]") {
  // Each row comes out as one tuple, unpacked here into three names; the case runs once per row.
  const auto [name, count, summary] = GENERATE(table<std::string, int, std::string>({
      {"apple", 1, "apple=1"},
      {"pear", 12, "pear=12"},
      {"fig", 3, "fig=3"},
  }));
  Inventory inventory;
  inventory.add(name, count);
  CHECK(inventory.summary() == summary);
}

TEST_CASE("a saved inventory loads back", "[inventory][file][serial]") {
  const std::string path = "ported_catch2_stock.csv";
  Inventory inventory;
  inventory.add("apple", 4);
  inventory.add("pear", 1);
  inventory.save(path);
  const Inventory loaded = Inventory::load(path);
  // The stock is already in memory, so the file can go before the check.
  std::remove(path.c_str());
  CHECK(loaded.summary() == "apple=4, pear=1");
}

TEST_CASE("a file with a bad line is refused", "[inventory][file][serial]") {
  const std::string path = "ported_catch2_stock.csv";
  {
    Inventory inventory;
    inventory.add("apple", 1);
    inventory.save(path);
  }
  {
    // Opened for appending, so a good line comes first and load has to refuse the file after it
    // has already read an item.
    std::FILE* file = std::fopen(path.c_str(), "a");
    // REQUIRE ends the case on failure, so fputs does not get a null file.
    REQUIRE(file != nullptr);
    // There is no comma in this line, so split returns one part instead of two.
    std::fputs("no count here\n", file);
    std::fclose(file);
  }
  CHECK_THROWS_WITH(Inventory::load(path), "bad line: no count here");
  std::remove(path.c_str());
}

TEST_CASE("a missing file cannot be loaded", "[inventory][file][serial]") {
  REQUIRE_THROWS_WITH(Inventory::load("no/such/stock.csv"), Catch::Matchers::Contains("cannot open"));
}

TEST_CASE("on purpose: a count that is off by one", "[inventory][on_purpose]") {
  Inventory inventory;
  inventory.add("apple", 3);
  const int expected = on_purpose() ? 4 : 3;
  // CHECK lets the case go on, so the size is still checked after a wrong count.
  CHECK(inventory.count("apple") == expected);
  CHECK(inventory.size() == 1);
}

TEST_CASE("on purpose: a section that fails", "[inventory][on_purpose]") {
  Inventory inventory;
  inventory.add("pear", 2);
  SECTION("this one passes") { CHECK(inventory.count("pear") == 2); }
  SECTION("this one does not") {
    INFO("the pears were counted twice");
    REQUIRE(inventory.count("pear") == (on_purpose() ? 3 : 2));
  }
}

TEST_CASE("on purpose: nothing is thrown", "[inventory][on_purpose]") {
  Inventory inventory;
  if (on_purpose()) {
    // Adding 1 is valid and throws nothing, so this check fails.
    CHECK_THROWS_AS(inventory.add("apple", 1), std::out_of_range);
  } else {
    CHECK_NOTHROW(inventory.add("apple", 1));
  }
}

TEST_CASE("on purpose: an explicit failure", "[inventory][on_purpose]") {
  // FAIL ends the case at once, so SUCCEED is reached just when the switch is off.
  if (on_purpose()) FAIL("the stock was not counted");
  SUCCEED("the stock was counted");
}

TEST_CASE("on purpose: a generated value fails", "[inventory][on_purpose][generate]") {
  const int count = GENERATE(1, 2, 3);
  // With the switch on, the run for 2 fails and those for 1 and 3 pass. 0 is not among the values,
  // so otherwise all three pass.
  CHECK(count != (on_purpose() ? 2 : 0));
}

// The tag turns the result around: the count is 0, the REQUIRE fails, and the case is reported as
// passed.
TEST_CASE("a case expected to fail", "[inventory][!shouldfail]") {
  Inventory inventory;
  REQUIRE(inventory.count("apple") == 1);
}
