/*
 * Checks gild::Expected, which holds either a value or an error and converts implicitly from both.
 * The tests cover access to each side, moving the contents out, and the void form that has only an
 * error to carry. With no second template argument the error can be a std::error_code.
 */
#include "gild/expected.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <system_error>
#include <utility>

namespace {

enum class Reason { Missing, Broken };

TEST(Expected, HoldsTheValueOrTheError) {
  const gild::Expected<int> value = 5;
  ASSERT_TRUE(value.has_value());
  EXPECT_TRUE(static_cast<bool>(value));
  EXPECT_EQ(*value, 5);

  const gild::Expected<int> error = std::make_error_code(std::errc::broken_pipe);
  EXPECT_FALSE(error.has_value());
  EXPECT_EQ(error.error(), std::errc::broken_pipe);

  const gild::Expected<std::string, Reason> reason = Reason::Broken;
  ASSERT_FALSE(reason.has_value());
  EXPECT_EQ(reason.error(), Reason::Broken);
}

TEST(Expected, MoveOnlyValuesAndErrorsMoveOut) {
  gild::Expected<std::unique_ptr<int>, std::string> owned = std::make_unique<int>(3);
  // A unique_ptr cannot be copied, so value() has to be called on an rvalue to hand over
  // ownership.
  std::unique_ptr<int> taken = std::move(owned).value();
  ASSERT_NE(taken, nullptr);
  EXPECT_EQ(*taken, 3);

  gild::Expected<std::unique_ptr<int>, std::string> failed = std::string("why");
  const std::string why = std::move(failed).error();
  EXPECT_EQ(why, "why");
}

// Success or an error, without a value.
TEST(Expected, VoidIsSuccessOrAnError) {
  // With no value to pass, default construction stands for success; `return {}` in step rests on
  // the same rule.
  const gild::Expected<void, std::string> done;
  EXPECT_TRUE(done.has_value());
  EXPECT_TRUE(static_cast<bool>(done));

  const gild::Expected<void, std::string> stopped = std::string("usage");
  EXPECT_FALSE(stopped.has_value());
  EXPECT_EQ(stopped.error(), "usage");

  const auto step = [](bool fine) -> gild::Expected<void, Reason> {
    if (fine) return {};
    return Reason::Missing;
  };
  EXPECT_TRUE(step(true).has_value());
  EXPECT_EQ(step(false).error(), Reason::Missing);
}

}  // namespace
