#pragma once
// Every environment variable the runner reads, in one table: its name, the
// values it takes, what it changes and where the README describes it. The
// session reads them all once, before the first case starts
// (environment.hpp); an option's fallback variable stands beside the option
// in options_table.cpp.

#include <span>
#include <string_view>

namespace gild {

// Command-line fallbacks and switches.
inline constexpr std::string_view unstable_gate_variable = "GILD_ALLOW_UNSTABLE";
inline constexpr std::string_view no_capture_variable = "GILD_NOCAPTURE";
inline constexpr std::string_view shuffle_variable = "GILD_SHUFFLE";
inline constexpr std::string_view shuffle_seed_variable = "GILD_SHUFFLE_SEED";
inline constexpr std::string_view unit_time_variable = "GILD_TEST_TIME_UNIT";
inline constexpr std::string_view integration_time_variable = "GILD_TEST_TIME_INTEGRATION";
inline constexpr std::string_view doc_example_time_variable = "GILD_TEST_TIME_DOCEXAMPLE";
inline constexpr std::string_view thread_count_variable = "GILD_TEST_THREADS";
// How a case runs and how its failure reads.
inline constexpr std::string_view min_stack_variable = "GILD_MIN_STACK";
inline constexpr std::string_view backtrace_variable = "GILD_BACKTRACE";
// Where cases run (a thread, or a process of their own) and their hard limit.
inline constexpr std::string_view isolation_variable = "GILD_ISOLATION";
inline constexpr std::string_view case_timeout_variable = "GILD_CASE_TIMEOUT";
// Set by the runner for the process of one isolated case; see isolated_case.hpp.
inline constexpr std::string_view isolated_case_variable = "GILD_ISOLATED_CASE";
// Test engines: shards, result files, a name filter.
inline constexpr std::string_view gild_total_shards_variable = "GILD_TOTAL_SHARDS";
inline constexpr std::string_view gild_shard_index_variable = "GILD_SHARD_INDEX";
inline constexpr std::string_view gild_shard_status_variable = "GILD_SHARD_STATUS_FILE";
inline constexpr std::string_view bazel_total_shards_variable = "TEST_TOTAL_SHARDS";
inline constexpr std::string_view bazel_shard_index_variable = "TEST_SHARD_INDEX";
inline constexpr std::string_view bazel_shard_status_variable = "TEST_SHARD_STATUS_FILE";
// The JUnit document of the run, in addition to the console report.
inline constexpr std::string_view junit_file_variable = "GILD_JUNIT_FILE";
// Bazel's name for the same; GILD_JUNIT_FILE wins when both are set.
inline constexpr std::string_view xml_output_variable = "XML_OUTPUT_FILE";
inline constexpr std::string_view warnings_file_variable = "TEST_WARNINGS_OUTPUT_FILE";
// Exists while the runner runs, so the engine can tell a suite that ended
// early (exit() in a case, a crash) from one that finished.
inline constexpr std::string_view premature_exit_variable = "TEST_PREMATURE_EXIT_FILE";
// `bazel test --test_filter=...`: one name filter when the command line has none.
inline constexpr std::string_view test_filter_variable = "TESTBRIDGE_TEST_ONLY";
// The terminal's description, for colours.
inline constexpr std::string_view terminal_variable = "TERM";

// What a value that is not valid UTF-8 means.
enum class NotUtf8 {
  // An error that stops the run: the variables that choose cases, shards and
  // result files, where a dropped value would run the wrong cases or lose a
  // result.
  Stops,
  // As if the variable were unset: the command line's fallbacks and the
  // switches of how a case runs and reads, which have a safe default.
  CountsAsAbsent,
};

struct VariableRow {
  std::string_view name;
  std::string_view grammar;     // the values it takes
  std::string_view sets;        // what it changes
  std::string_view documented;  // the README section that describes it
  NotUtf8 not_utf8 = NotUtf8::Stops;
};

std::span<const VariableRow> variable_table();

}  // namespace gild
