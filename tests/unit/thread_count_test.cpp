/*
 * Checks how a run gets its number of test threads: first the parser and the text for a bad value
 * on their own, then the choice gild::add_run_variables makes between the command line,
 * GILD_TEST_THREADS and the machine. lookup_with plays the environment, so no test sets a real
 * variable, and run_with passes it on with otherwise default settings. The death test carries a
 * refused value through to the exit of the process.
 */
#include "options/thread_count.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "options/session_settings.hpp"
#include "options/variables.hpp"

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
  // The lambda holds its own copy of the value, so it can outlive the argument. Other names read
  // as unset.
  return [value](std::string_view name) -> std::optional<std::string> {
    if (name == "GILD_TEST_THREADS") return value;
    return std::nullopt;
  };
}

// The count of a run whose command line gives none, through `env`.
gild::Expected<gild::RunSettings, gild::RunStop> run_with(const gild::EnvLookup& env) {
  return gild::add_run_variables({}, env, {});
}

TEST(ThreadCount, VariableWinsOverTheMachine) {
  EXPECT_EQ(run_with(lookup_with("+3"))->test_threads, 3u);
  EXPECT_EQ(run_with(lookup_with("1"))->test_threads, 1u);
}

TEST(ThreadCount, UnsetMeansTheMachine) {
  const std::size_t machine = gild::available_parallelism();
  EXPECT_GE(machine, 1u);
  EXPECT_EQ(run_with(lookup_with(std::nullopt))->test_threads, machine);
}

// The command line's count wins, and a listing starts no workers: the
// variable is not read then.
TEST(ThreadCount, ReadOnlyWhenTheRunNeedsIt) {
  gild::RunSettings given;
  given.test_threads = 2;
  // A "0" would be refused if it were read, so getting settings back at all shows that it was
  // skipped.
  EXPECT_EQ(gild::add_run_variables(given, lookup_with("0"), {})->test_threads, 2u);
  gild::RunSettings listing;
  listing.list = true;
  EXPECT_EQ(gild::add_run_variables(listing, lookup_with("0"), {})->test_threads, std::nullopt);
}

TEST(ThreadCountDeathTest, BadValueFailsOnTheMainThread) {
  const auto read = run_with(lookup_with("0"));
  ASSERT_FALSE(read.has_value());
  EXPECT_EXIT((void)gild::stop_run(read.error()), testing::ExitedWithCode(101),
              "GILD_TEST_THREADS is `0`, should be a positive integer.");
}

}  // namespace
