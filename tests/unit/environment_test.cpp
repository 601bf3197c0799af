#include "environment.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "engine_variables.hpp"
#include "isolation_settings.hpp"
#include "options_table.hpp"
#include "result_files.hpp"
#include "shard.hpp"
#include "thread_count.hpp"

namespace {

using gild::EnvironmentSnapshot;
using Values = std::map<std::string, std::string>;

EnvironmentSnapshot::RawLookup reader(const Values& values) {
  return [&values](const char* name) -> const char* {
    const auto found = values.find(name);
    return found == values.end() ? nullptr : found->second.c_str();
  };
}

TEST(EnvironmentSnapshot, HoldsWhatWasSetWhenItWasTaken) {
  Values values{{"GILD_NOCAPTURE", "1"}, {"TESTBRIDGE_TEST_ONLY", "caf\xC3\xA9"}, {"GILD_SHUFFLE", ""}};
  const auto snapshot = EnvironmentSnapshot::take(reader(values));
  ASSERT_TRUE(snapshot);
  values["GILD_NOCAPTURE"] = "changed later";
  values["GILD_TEST_THREADS"] = "3";
  EXPECT_EQ(snapshot->value("GILD_NOCAPTURE"), "1");
  EXPECT_EQ(snapshot->value("TESTBRIDGE_TEST_ONLY"), "caf\xC3\xA9");
  EXPECT_EQ(snapshot->value("GILD_SHUFFLE"), "");
  EXPECT_EQ(snapshot->value("GILD_TEST_THREADS"), std::nullopt);
  EXPECT_EQ(snapshot->lookup()("GILD_NOCAPTURE"), "1");
}

TEST(EnvironmentSnapshot, AValueThatIsNotUtf8IsAnErrorNamingItsVariable) {
  const struct {
    Values values;
    std::string_view named;
  } rows[] = {
      {{{"TESTBRIDGE_TEST_ONLY", "\xFF"}}, "TESTBRIDGE_TEST_ONLY"},
      {{{"GILD_JUNIT_FILE", "report\xC3.xml"}}, "GILD_JUNIT_FILE"},
      {{{"GILD_TOTAL_SHARDS", "2\x80"}, {"TERM", "\xFE"}}, "GILD_TOTAL_SHARDS"},
      {{{"TERM", "xterm\xED\xA0\x80"}}, "TERM"},  // an encoded surrogate
  };
  for (const auto& row : rows) {
    const auto snapshot = EnvironmentSnapshot::take(reader(row.values));
    ASSERT_FALSE(snapshot) << row.named;
    EXPECT_EQ(snapshot.error().name, row.named);
    EXPECT_EQ(gild::non_utf8_variable_message(snapshot.error().name),
              "the value of " + std::string(row.named) + " is not valid UTF-8");
  }
}

TEST(EnvironmentSnapshot, VariablesOutsideTheListAreNeverRead) {
  Values values{{"HOME", "\xFF"}, {"GILD_UNKNOWN", "\xFF"}};
  EXPECT_TRUE(EnvironmentSnapshot::take(reader(values)));
}

TEST(EnvironmentSnapshotDeathTest, LookingUpAnUnlistedVariableFailsTheRun) {
  const Values none;
  const auto snapshot = EnvironmentSnapshot::take(reader(none));
  ASSERT_TRUE(snapshot);
  EXPECT_EXIT((void)snapshot->value("GILD_NOT_LISTED"), testing::ExitedWithCode(101),
              "the runner reads GILD_NOT_LISTED, which is missing from its list of variables");
}

TEST(EnvironmentSnapshot, ListsEveryVariableTheRunnerNames) {
  const std::string_view named[] = {
      gild::unstable_gate_variable,
      gild::no_capture_variable,
      gild::shuffle_variable,
      gild::shuffle_seed_variable,
      gild::unit_time_variable,
      gild::integration_time_variable,
      gild::doc_example_time_variable,
      gild::min_stack_variable,
      gild::backtrace_variable,
      gild::terminal_variable,
      gild::thread_count_variable,
      gild::junit_file_variable,
      gild::xml_output_variable,
      gild::warnings_file_variable,
      gild::test_filter_variable,
      gild::premature_exit_variable,
      gild::gild_shard_variables.total,
      gild::gild_shard_variables.index,
      gild::gild_shard_variables.status_file,
      gild::bazel_shard_variables.total,
      gild::bazel_shard_variables.index,
      gild::bazel_shard_variables.status_file,
      gild::isolation_variable,
      gild::case_timeout_variable,
      gild::isolated_case_variable,
  };
  const auto listed = gild::runner_variable_names();
  for (const std::string_view name : named) {
    EXPECT_NE(std::find(listed.begin(), listed.end(), name), listed.end()) << name;
  }
  EXPECT_EQ(listed.size(), std::size(named));
}

}  // namespace
