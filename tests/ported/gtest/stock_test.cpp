// A fixture with set-up, tear-down and a suite-wide set-up, and typed tests
// over a type list held in an alias.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "inventory.hpp"
#include "on_purpose.hpp"

namespace {

// Checks Stock and Ring through fixtures. StockTest shares one catalogue string among its cases,
// made before the first and released after the last, while its stock is rebuilt by SetUp for each
// case to 10 bolts and 4 nuts. A case can therefore take items without upsetting another, but must
// leave the catalogue as it found it. The ring cases repeat the same bodies for four element
// types, each on a new ring of capacity 3.
class StockTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { catalogue = std::make_unique<std::string>("bolt,nut,washer"); }
  static void TearDownTestSuite() { catalogue.reset(); }

  void SetUp() override {
    // A fatal failure in SetUp keeps the case's body from running, so no body works on a stock
    // that was not filled.
    ASSERT_NE(catalogue, nullptr) << "SetUpTestSuite ran first";
    stock_.add("bolt", 10);
    stock_.add("nut", 4);
  }
  void TearDown() override { EXPECT_GE(stock_.count("bolt"), 0); }

  static std::unique_ptr<std::string> catalogue;
  inventory::Stock stock_;
};

// The static member needs this one definition outside the class; it holds null until
// SetUpTestSuite fills it.
std::unique_ptr<std::string> StockTest::catalogue;

TEST_F(StockTest, StartsWithTheSetUpItems) {
  EXPECT_EQ(stock_.count("bolt"), 10);
  EXPECT_EQ(stock_.count("nut"), 4);
  EXPECT_EQ(stock_.count("washer"), 0);
  EXPECT_FALSE(stock_.empty());
}

TEST_F(StockTest, TakeLowersTheCount) {
  stock_.take("bolt", 3);
  EXPECT_EQ(stock_.count("bolt"), 7);
  stock_.take("nut", 4);
  EXPECT_EQ(stock_.count("nut"), 0) << "all nuts taken";
}

TEST_F(StockTest, TakingTooMuchThrows) {
  // Too few bolts and an item never added meet the same condition in take, which throws before it
  // subtracts.
  EXPECT_THROW(stock_.take("bolt", 11), std::out_of_range);
  EXPECT_THROW(stock_.take("washer", 1), std::out_of_range);
  EXPECT_EQ(stock_.count("bolt"), 10) << "a refused take changes nothing";
}

TEST_F(StockTest, AddingNothingThrows) {
  EXPECT_THROW(stock_.add("bolt", 0), std::invalid_argument);
  EXPECT_THROW(stock_.add("bolt", -2), std::invalid_argument);
}

TEST_F(StockTest, CatalogueNamesTheItems) {
  ASSERT_TRUE(catalogue);
  EXPECT_EQ(*catalogue, "bolt,nut,washer");
  // items() gives "bolt" and "nut" here; each is looked for as a substring of the catalogue, so
  // the commas need no splitting.
  for (const std::string& item : stock_.items()) {
    EXPECT_NE(catalogue->find(item), std::string::npos) << item << " is not in the catalogue";
  }
}

TEST_F(StockTest, OnPurposeWrongCount) {
  stock_.take("bolt", 1);
  EXPECT_EQ(stock_.count("bolt"), failures_on_purpose() ? 10 : 9);
}

class EmptyStock : public ::testing::Test {
 protected:
  inventory::Stock stock_;
};

TEST_F(EmptyStock, IsEmpty) {
  EXPECT_TRUE(stock_.empty());
  EXPECT_EQ(stock_.count("anything"), 0);
}

// The DISABLED_ prefix keeps the case out of an ordinary GoogleTest run; its FAIL would show only
// when disabled tests are asked for.
TEST_F(EmptyStock, DISABLED_NeverRuns) { FAIL(); }

template <class T>
class RingTest : public ::testing::Test {
 protected:
  RingTest() : ring_(3) {}
  // Converts small numbers to the element type, so that one body can push and compare values for
  // all four types.
  T value(int n) const { return static_cast<T>(n); }
  inventory::Ring<T> ring_;
};

using RingTypes = ::testing::Types<int, long, double, unsigned char>;
TYPED_TEST_SUITE(RingTest, RingTypes);

TYPED_TEST(RingTest, StartsEmpty) {
  // Members are reached through this-> because the base class depends on the type parameter, and a
  // bare ring_ would not be looked up there.
  EXPECT_EQ(this->ring_.size(), 0u);
  EXPECT_FALSE(this->ring_.full());
}

TYPED_TEST(RingTest, OnPurposeWrongSize) {
  this->ring_.push(TypeParam{});
  EXPECT_EQ(this->ring_.size(), failures_on_purpose() ? 2u : 1u) << "one value pushed";
}

TYPED_TEST(RingTest, KeepsOrder) {
  ASSERT_TRUE(this->ring_.push(this->value(1)));
  ASSERT_TRUE(this->ring_.push(this->value(2)));
  // Pushed as 1 then 2, the values come back in that order: first in, first out.
  EXPECT_EQ(this->ring_.pop(), this->value(1));
  EXPECT_EQ(this->ring_.pop(), TypeParam(2));
}

TYPED_TEST(RingTest, RefusesPastCapacity) {
  for (int n = 0; n < 3; ++n) EXPECT_TRUE(this->ring_.push(this->value(n))) << "push " << n;
  EXPECT_TRUE(this->ring_.full());
  // The loop filled the three places with 0, 1 and 2, so a fourth push returns false and stores
  // nothing.
  EXPECT_FALSE(this->ring_.push(this->value(9)));
}

TYPED_TEST(RingTest, PopFromEmptyThrows) { EXPECT_THROW(this->ring_.pop(), std::logic_error); }

}  // namespace
