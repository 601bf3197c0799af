/*
 * Checks how an exception in flight is turned into a type name, an optional message, an optional
 * position and a report text. Throwing functions go through a local helper that catches whatever
 * they throw and describes it inside the handler. The cases cover standard exceptions, values of
 * other types and the library's own Failure, and the last test checks that describing leaves the
 * exception in place to be rethrown.
 */
#include "base/current_exception.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

#include "gild/fail.hpp"

namespace {

struct NotAnException {};

// Set by fails_a_check() when it runs, so it may be read only after that call.
std::uint_least32_t g_fail_line = 0;

void fails_a_check() {
  // `__LINE__ + 1` means the line right below, so the call to gild::fail has to stay directly
  // under this one.
  g_fail_line = __LINE__ + 1;
  gild::fail("the check's text");
}

gild::CurrentException describe(const std::function<void()>& thrower) {
  try {
    thrower();
  } catch (...) {
    // Has to be called inside the handler, the only place where there is a current exception to
    // describe.
    return gild::describe_current_exception();
  }
  // Reached only if the thrower returns normally. The test is marked as failed, and an empty
  // description lets the caller's checks go on.
  ADD_FAILURE() << "nothing was thrown";
  return {};
}

TEST(DescribeCurrentException, MessagePositionAndTypeByKindOfValue) {
  const struct {
    const char* what;
    std::function<void()> thrower;
    std::string type_name;
    std::optional<std::string> message;
    std::string report_text;
  } cases[] = {
      {"a standard exception", [] { throw std::runtime_error("plain text"); }, "std::runtime_error",
       "plain text", "test failed with an exception of type `std::runtime_error`: plain text"},
      {"an int", [] { throw 7; }, "int", std::nullopt, "test failed with a value of type `int`"},
      {"a struct", [] { throw NotAnException{}; }, "(anonymous namespace)::NotAnException", std::nullopt,
       "test failed with a value of type `(anonymous namespace)::NotAnException`"},
      {"a C string is no text of an exception", [] { throw "text"; }, "char const*", std::nullopt,
       "test failed with a value of type `char const*`"},
  };
  for (const auto& c : cases) {
    // Not const, because take_report_text() is called on it as an rvalue. That call comes last,
    // after the fields have been compared.
    gild::CurrentException described = describe(c.thrower);
    EXPECT_EQ(described.type_name, c.type_name) << c.what;
    EXPECT_EQ(described.message, c.message) << c.what;
    EXPECT_FALSE(described.where.has_value()) << c.what;
    EXPECT_EQ(std::move(described).take_report_text(), c.report_text) << c.what;
  }
}

TEST(DescribeCurrentException, FailureCarriesItsCheckPosition) {
  const gild::CurrentException described = describe(&fails_a_check);
  EXPECT_EQ(described.type_name, "gild::Failure");
  EXPECT_EQ(described.message, "the check's text");
  ASSERT_TRUE(described.where.has_value());
  // The wanted path includes the directories, so moving or renaming this file changes it.
  EXPECT_EQ(std::string(described.where->file_name()), "tests/unit/current_exception_test.cpp");
  EXPECT_EQ(described.where->line(), g_fail_line);
}

// Describing does not consume the exception: the caller's handler still holds
// it and can pass it on.
TEST(DescribeCurrentException, TheExceptionStaysWithTheCaller) {
  std::string described_message;
  std::string rethrown_message;
  try {
    try {
      throw std::logic_error("still here");
    } catch (...) {
      // The text is copied out before the rethrow, so both handlers' results can be compared after
      // the exception is gone.
      described_message = gild::describe_current_exception().message.value_or("");
      throw;
    }
  } catch (const std::logic_error& error) {
    rethrown_message = error.what();
  }
  EXPECT_EQ(described_message, "still here");
  EXPECT_EQ(rethrown_message, "still here");
}

}  // namespace
