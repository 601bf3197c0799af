#pragma once
// Every environment variable the runner reads, in one table: its name, the
// values it takes and how they are read (its parser, which gives a bad
// value its text), what it changes, and where the docs describe it. This
// is where a variable is read and where its bad value gets its text; the
// settings (session_settings.hpp, options.hpp) consult the table through
// read_variable in their fixed order, which decides which bad value is met
// first, and how it stops the session. The session reads every variable once,
// before the first case starts (environment.hpp); an option's fallback
// variable stands beside the option in options_table.cpp.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "gild/expected.hpp"
#include "gild/run_options.hpp"
#include "options/environment.hpp"
#include "options/isolated_case_request.hpp"
#include "options/settings.hpp"
#include "options/tag_expression.hpp"
#include "process/error_line.hpp"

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
// The slowest cases of a run, named on standard error after it.
inline constexpr std::string_view slowest_variable = "GILD_SLOWEST";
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
// The cases whose tags match an expression (tag_expression.hpp).
inline constexpr std::string_view tags_variable = "GILD_TAGS";
// The cases a run takes from its last failures, and where it leaves its own.
inline constexpr std::string_view rerun_failed_variable = "GILD_RERUN_FAILED";
// The terminal's description, for colours.
inline constexpr std::string_view terminal_variable = "TERM";
// Set and not empty: no automatic colour (an explicit --color still decides).
inline constexpr std::string_view no_color_variable = "NO_COLOR";
// What CI tools read: the json event stream as a file, failures as annotations.
inline constexpr std::string_view json_file_variable = "GILD_JSON_FILE";
inline constexpr std::string_view annotations_variable = "GILD_ANNOTATIONS";
// The selection run several times over.
inline constexpr std::string_view repeat_variable = "GILD_REPEAT";
// GILD_REPEAT's value for "until a round fails", read as a count of zero.
inline constexpr std::string_view repeat_until_fail = "until-fail";

// The names of one family of shard variables.
struct ShardVariables {
  std::string_view total;
  std::string_view index;
  std::string_view status_file;
};
inline constexpr ShardVariables gild_shard_variables{gild_total_shards_variable, gild_shard_index_variable,
                                                     gild_shard_status_variable};
// Bazel's test protocol; read only when neither GILD_ variable of the pair is set.
inline constexpr ShardVariables bazel_shard_variables{bazel_total_shards_variable, bazel_shard_index_variable,
                                                      bazel_shard_status_variable};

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

// What a value means, as its row reads it: a switch or a presence (bool), a
// number (seeds, counts, bytes), a text (paths, filters, a terminal's name),
// or the value of one variable alone.
using VariableValue = std::variant<bool, std::uint64_t, std::string, ThresholdPair, Duration, Isolation,
                                   IsolatedCase, TagExpression>;

// Reads a value that is set: what it means; none when it counts as unset (an
// empty path); or the stop of a bad value, whose text names the variable.
// The stop is an error line; the settings make it the main thread's failure
// where the variable's bad values stop the session that way.
using VariableParser = Expected<std::optional<VariableValue>, RunStop> (*)(std::string_view name,
                                                                           std::string_view value);

struct VariableRow {
  std::string_view name;
  std::string_view grammar;     // the values it takes
  VariableParser parse;         // how they read
  std::string_view sets;        // what it changes
  std::string_view documented;  // the page and section that describe it: "docs/<page>.md#<anchor>"
  NotUtf8 not_utf8 = NotUtf8::Stops;
};

std::span<const VariableRow> variable_table();

// The row of `name`; a name without one is a programming error, which fails
// on the main thread.
const VariableRow& variable_row(std::string_view name);

// The value of `name` through `env`, as its row reads it: none when the
// variable is unset or its value counts as unset; the stop of a bad value.
Expected<std::optional<VariableValue>, RunStop> read_variable_value(const EnvLookup& env,
                                                                    std::string_view name);

// The same as the type its row gives; asking for another type is a
// programming error, which fails on the main thread.
template <class T>
Expected<std::optional<T>, RunStop> read_variable(const EnvLookup& env, std::string_view name);

// Set and not "0": the variables that switch a behaviour on.
bool switched_on(const EnvLookup& env, std::string_view variable);

// A positive decimal count ("+3" is 3); none for zero, empty, signs other
// than a leading "+", other characters, or a value past 64 bits.
std::optional<std::size_t> parse_thread_count(std::string_view value);

// "GILD_TEST_THREADS is `<value>`, should be a positive integer."
std::string bad_thread_count_message(std::string_view value);

// Seconds as a decimal number: digits, optionally a point and up to nine more
// digits (2, 0.5, 10.25); more than zero and at most 2^32 (4294967296). None
// when the text is not one, or out of that range.
std::optional<Duration> parse_seconds(std::string_view text);

// The shard this process runs: none when neither family's pair is present.
// A pair with one variable missing, a value that is not a number, a total of
// 0 or an index not below the total is refused, the stop's text naming the
// variable. The status file comes from the pair's own family.
Expected<std::optional<ShardPlan>, RunStop> read_shard_plan(const EnvLookup& env);

// The stack size a GILD_MIN_STACK value asks for (none or unreadable:
// default_worker_stack_size).
std::size_t stack_size_from_setting(const std::optional<std::string>& value);

namespace detail {
[[noreturn]] void variable_read_as_another_type(std::string_view name);
}  // namespace detail

template <class T>
Expected<std::optional<T>, RunStop> read_variable(const EnvLookup& env, std::string_view name) {
  Expected<std::optional<VariableValue>, RunStop> read = read_variable_value(env, name);
  if (!read) return std::move(read).error();
  if (!*read) return std::optional<T>();
  T* const value = std::get_if<T>(&**read);
  if (value == nullptr) detail::variable_read_as_another_type(name);
  return std::optional<T>(std::move(*value));
}

}  // namespace gild
