// Written for GoogleTest; the include finds gild's stand-in first.
#include <gtest/gtest.h>

#include <string>

namespace {

// SetUp runs on a fresh object before each TEST_F body, so text_ is non-empty when StartsWithH
// calls front().
class Greeting : public ::testing::Test {
 protected:
  void SetUp() override { text_ = "hello"; }
  std::string text_;
};

TEST(Sums, AddUp) { EXPECT_EQ(1 + 1, 2) << "arithmetic"; }

TEST_F(Greeting, StartsWithH) { ASSERT_EQ(text_.front(), 'h'); }

class Squares : public ::testing::TestWithParam<int> {};

TEST_P(Squares, AreNotNegative) { EXPECT_GE(GetParam() * GetParam(), 0); }

// Runs the body once per value; the squares are 4, 0 and 9, so zero covers the equal side of the
// check.
INSTANTIATE_TEST_SUITE_P(Signs, Squares, ::testing::Values(-2, 0, 3));

}  // namespace
