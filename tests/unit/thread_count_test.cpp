#include "options/thread_count.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

TEST(ParseThreadCount, AcceptsPositiveDecimalsOnly) {
  const struct {
    const char* value;
    std::optional<std::size_t> count;
  } table[] = {
      {"1", 1},
      {"4", 4},
      {"+3", 3},
      {"007", 7},
      {"18446744073709551615", 18446744073709551615u},
      {"0", {}},
      {"", {}},
      {"-1", {}},
      {" 2", {}},
      {"2x", {}},
      {"+", {}},
      {"++3", {}},
      {"2 ", {}},
      {"18446744073709551616", {}},
  };
  for (const auto& row : table)
    EXPECT_EQ(gild::parse_thread_count(row.value), row.count) << '"' << row.value << '"';
}

TEST(ThreadCount, BadValueMessage) {
  EXPECT_EQ(gild::bad_thread_count_message("2x"), "GILD_TEST_THREADS is `2x`, should be a positive integer.");
  EXPECT_EQ(gild::bad_thread_count_message(""), "GILD_TEST_THREADS is ``, should be a positive integer.");
}

gild::EnvLookup lookup_with(const std::optional<std::string>& value) {
  return [value](std::string_view name) -> std::optional<std::string> {
    if (name == "GILD_TEST_THREADS") return value;
    return std::nullopt;
  };
}

TEST(ThreadCount, VariableWinsOverTheMachine) {
  EXPECT_EQ(gild::thread_count(lookup_with("+3")), 3u);
  EXPECT_EQ(gild::thread_count(lookup_with("1")), 1u);
}

TEST(ThreadCount, UnsetMeansTheMachine) {
  const std::size_t machine = gild::available_parallelism();
  EXPECT_GE(machine, 1u);
  EXPECT_EQ(gild::thread_count(lookup_with(std::nullopt)), machine);
}

TEST(ThreadCountDeathTest, BadValueFailsOnTheMainThread) {
  EXPECT_EXIT(gild::thread_count(lookup_with("0")), testing::ExitedWithCode(101),
              "GILD_TEST_THREADS is `0`, should be a positive integer.");
}

}  // namespace
