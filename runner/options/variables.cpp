/*
 * Turns environment variables into typed settings through one constant table, whose rows pair a
 * name with its grammar, its documentation and its parser. read_variable_value fetches the text,
 * finds the row and runs the parser, which gives a value, an empty optional for text that counts
 * as unset, or a RunStop with the message. The type a parser stores must be the type its reader
 * asks for. Shard variables take a further step in read_shard_plan, because total and index only
 * make sense together.
 */
#include "options/variables.hpp"

#include <array>
#include <chrono>
#include <limits>

#include "gild/decimal.hpp"
#include "process/failure_report.hpp"

namespace gild {
namespace {

using Read = Expected<std::optional<VariableValue>, RunStop>;

// The outer Expected says the text was accepted, the inner optional that it holds a value. Parsers
// return an empty optional instead when the text counts as unset.
Read meaning(VariableValue value) { return std::optional<VariableValue>(std::move(value)); }

std::string quoted_value(std::string_view name, std::string_view value) {
  std::string text(name);
  text += " is `";
  text += value;
  text += '`';
  return text;
}

// Being set is enough: empty text and `0` count as well.
Read present(std::string_view /*name*/, std::string_view /*value*/) { return meaning(true); }

// Only the exact text `0` means off; empty text, `false` and `00` all switch it on.
Read switch_value(std::string_view /*name*/, std::string_view value) { return meaning(value != "0"); }

// Empty text stays a value here, unlike in non_empty_text.
Read text(std::string_view /*name*/, std::string_view value) { return meaning(std::string(value)); }

// For empty text the reader gets the same result as for an unset variable.
Read non_empty_text(std::string_view /*name*/, std::string_view value) {
  if (value.empty()) return std::optional<VariableValue>();
  return meaning(std::string(value));
}

// Only emptiness matters, so `0` switches this kind on, the opposite of switch_value.
Read non_empty_switch(std::string_view /*name*/, std::string_view value) {
  if (value.empty()) return std::optional<VariableValue>();
  return meaning(true);
}

Read seed(std::string_view name, std::string_view value) {
  const Expected<std::uint64_t, detail::DecimalError> number = detail::parse_u64(value);
  if (!number) return RunStop{quoted_value(name, value) + ", should be a number."};
  return meaning(*number);
}

// Whole milliseconds; beyond what a Duration holds they saturate instead of
// wrapping around.
Duration from_milliseconds(std::uint64_t milliseconds) {
  // Duration::max() rounded down to whole milliseconds. With 64-bit nanoseconds that is
  // 9223372036854, about 292 years, so the conversion to nanoseconds at the limit itself still
  // fits.
  constexpr auto limit = static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(Duration::max()).count());
  if (milliseconds > limit) return Duration::max();
  return std::chrono::milliseconds(static_cast<std::chrono::milliseconds::rep>(milliseconds));
}

Read time_pair(std::string_view name, std::string_view value) {
  // The first comma splits the text: `50,100` warns at 50 ms and is critical at 100 ms. A further
  // comma stays in the second part, for parse_u64 to judge.
  const std::size_t comma = value.find(',');
  if (comma == std::string_view::npos) {
    return RunStop{"Duration variable " + std::string(name) +
                   " expected to have 2 numbers separated by comma, but got " + std::string(value)};
  }
  std::uint64_t milliseconds[2] = {};
  const std::string_view parts[2] = {value.substr(0, comma), value.substr(comma + 1)};
  for (int i = 0; i < 2; ++i) {
    const Expected<std::uint64_t, detail::DecimalError> parsed = detail::parse_u64(parts[i]);
    if (!parsed) {
      return RunStop{"Duration value in variable " + std::string(name) +
                     " is expected to be a number, but got " + std::string(parts[i])};
    }
    milliseconds[i] = *parsed;
  }
  // Compared as plain numbers, before saturation could make two different ones equal. Equal limits
  // are accepted.
  if (milliseconds[0] > milliseconds[1]) {
    return RunStop{"Test execution warn time should be less or equal to the critical time"};
  }
  return meaning(ThresholdPair{from_milliseconds(milliseconds[0]), from_milliseconds(milliseconds[1])});
}

Read thread_count(std::string_view /*name*/, std::string_view value) {
  const std::optional<std::size_t> count = parse_thread_count(value);
  if (!count) return RunStop{bad_thread_count_message(value)};
  // Stored as std::uint64_t like the other counts, so a reader of this row has to ask for that
  // type.
  return meaning(std::uint64_t{*count});
}

// Never stops the run: stack_size_from_setting answers text it cannot use with the default size.
Read stack_bytes(std::string_view /*name*/, std::string_view value) {
  return meaning(std::uint64_t{stack_size_from_setting(std::string(value))});
}

// The match is exact, so `Process` and empty text stop the run.
Read isolation(std::string_view name, std::string_view value) {
  if (value == "process") return meaning(Isolation::Process);
  if (value == "thread") return meaning(Isolation::Thread);
  return RunStop{quoted_value(name, value) + ", should be `process` or `thread`."};
}

Read case_timeout(std::string_view name, std::string_view value) {
  // Zero, too many fraction digits and values over the upper limit all come back as none, and so
  // share one message.
  const std::optional<Duration> limit = parse_seconds(value);
  if (!limit) {
    return RunStop{quoted_value(name, value) +
                   ", should be a positive number of seconds (for example 2 or 0.5)."};
  }
  return meaning(*limit);
}

Read isolated_case(std::string_view name, std::string_view value) {
  std::optional<IsolatedCase> request = parse_isolated_case(value);
  if (!request) return RunStop{quoted_value(name, value) + ", not a case"};
  return meaning(std::move(*request));
}

Read tag_expression(std::string_view name, std::string_view value) {
  // Checked first because TagExpression::parse refuses empty text, which would turn an empty
  // variable into an error. Text of blanks alone is still refused.
  if (value.empty()) return std::optional<VariableValue>();
  std::optional<TagExpression> expression = TagExpression::parse(value);
  if (!expression) {
    return RunStop{quoted_value(name, value) +
                   ", should be tags in brackets: `[a][b]` for both, `[a],[b]` for either, `~[a]` for "
                   "without."};
  }
  return meaning(std::move(*expression));
}

// A decimal count that fits in size_t; none otherwise.
std::optional<std::uint64_t> parse_count(std::string_view value) {
  const Expected<std::uint64_t, detail::DecimalError> number = detail::parse_u64(value);
  // The range test matters where size_t is narrower than 64 bits; it lets read_family cast the
  // shard numbers to size_t without losing digits.
  if (!number || *number > std::numeric_limits<std::size_t>::max()) return std::nullopt;
  return *number;
}

Read shard_total(std::string_view name, std::string_view value) {
  const std::optional<std::uint64_t> total = parse_count(value);
  if (!total) return RunStop{quoted_value(name, value) + ", should be a number."};
  // No index could lie below a total of zero.
  if (*total == 0) return RunStop{quoted_value(name, value) + ", should be at least 1."};
  return meaning(*total);
}

// Whether the index lies below the total is checked in read_family, since a parser sees one
// variable at a time.
Read shard_index(std::string_view name, std::string_view value) {
  const std::optional<std::uint64_t> index = parse_count(value);
  if (!index) return RunStop{quoted_value(name, value) + ", should be a number."};
  return meaning(*index);
}

// Empty counts as unset; 0 asks for none.
Read case_count(std::string_view name, std::string_view value) {
  if (value.empty()) return std::optional<VariableValue>();
  const std::optional<std::uint64_t> count = parse_count(value);
  if (!count) return RunStop{quoted_value(name, value) + ", should be a number of cases."};
  return meaning(*count);
}

Read annotations(std::string_view name, std::string_view value) {
  if (value.empty()) return std::optional<VariableValue>();
  // Any other spelling, `GitHub` included, stops the run.
  if (value == "github") return meaning(true);
  return RunStop{quoted_value(name, value) + ", should be `github`."};
}

// A count of rounds; zero stands for until-fail, which no count can mean.
Read repeat_rounds(std::string_view name, std::string_view value) {
  if (value == repeat_until_fail) return meaning(std::uint64_t{0});
  const std::optional<std::uint64_t> rounds = parse_count(value);
  // Refusing a typed `0` leaves the stored zero with the single meaning of until-fail.
  if (!rounds || *rounds == 0) {
    return RunStop{quoted_value(name, value) + ", should be a positive number or `until-fail`."};
  }
  return meaning(*rounds);
}

// The values a variable takes, and how they read.
struct Values {
  // Wording only: `parse` alone decides what is accepted, so the two have to be changed together.
  std::string_view grammar;
  VariableParser parse;
};

constexpr Values switch_values{"set and not `0` switches it on", switch_value};
constexpr Values time_pair_values{"`WARN,CRITICAL`, milliseconds", time_pair};
constexpr Values path_values{"a path; empty counts as unset", non_empty_text};
constexpr Values shard_total_values{"a decimal number", shard_total};
constexpr Values shard_index_values{"a decimal number", shard_index};
// Rows that leave this out get NotUtf8::Stops, the default argument of `row`.
constexpr NotUtf8 absent = NotUtf8::CountsAsAbsent;

// Fills VariableRow by position, so the order in the braces must follow the order of its fields.
constexpr VariableRow row(std::string_view name, Values values, std::string_view sets,
                          std::string_view documented, NotUtf8 not_utf8 = NotUtf8::Stops) {
  return VariableRow{name, values.grammar, values.parse, sets, documented, not_utf8};
}

// A variable read through read_variable_value needs a row here, or variable_row fails the run once
// it is set. Lookup takes the first row with the name, so a second row for the same name would
// have no effect on reading. The array takes its size from the list. Both shard families use the
// same parsers, which keeps their rules alike.
constexpr std::array rows{
    row(unstable_gate_variable, {"any value", present}, "allows `-Z unstable-options`",
        "docs/command-line.md#variables", absent),
    row(no_capture_variable, switch_values, "`--no-capture` when it is absent",
        "docs/command-line.md#variables", absent),
    row(shuffle_variable, switch_values, "`--shuffle` when unstable options are on",
        "docs/command-line.md#variables", absent),
    row(shuffle_seed_variable, {"a decimal number", seed}, "`--shuffle-seed` when it is absent",
        "docs/command-line.md#variables", absent),
    row(unit_time_variable, time_pair_values, "the time limits of unit tests",
        "docs/command-line.md#variables", absent),
    row(integration_time_variable, time_pair_values, "the time limits of integration tests",
        "docs/command-line.md#variables", absent),
    row(doc_example_time_variable, time_pair_values, "the time limits of documentation examples",
        "docs/command-line.md#variables", absent),
    row(thread_count_variable, {"a positive decimal number", thread_count},
        "`--test-threads` when it is absent", "docs/command-line.md#variables", absent),
    row(min_stack_variable, {"a decimal number of bytes", stack_bytes}, "the stack size of a case's thread",
        "docs/command-line.md#variables", absent),
    row(backtrace_variable, switch_values, "a backtrace in failure reports", "docs/command-line.md#variables",
        absent),
    row(slowest_variable, {"a decimal number of cases; empty counts as unset", case_count},
        "the slowest cases and their times on standard error after the run",
        "docs/command-line.md#the-slowest-cases", absent),
    row(isolation_variable, {"`thread` or `process`", isolation},
        "where each case runs; wins over the suite's own choice", "docs/isolation.md#process-isolation"),
    row(case_timeout_variable, {"seconds, a decimal number above zero", case_timeout},
        "a hard limit on each case's time", "docs/isolation.md#time-limits"),
    row(isolated_case_variable, {"set by the runner only", isolated_case},
        "the one case a case's own process runs", "docs/isolation.md#process-isolation"),
    row(gild_total_shards_variable, shard_total_values, "the number of shards", "docs/ci.md#the-variables"),
    row(gild_shard_index_variable, shard_index_values, "the shard this process runs",
        "docs/ci.md#the-variables"),
    row(gild_shard_status_variable, path_values, "a file touched to say that sharding is understood",
        "docs/ci.md#the-variables"),
    row(bazel_total_shards_variable, shard_total_values, "the same, when no GILD_ shard variable is set",
        "docs/ci.md#the-variables"),
    row(bazel_shard_index_variable, shard_index_values, "the same, when no GILD_ shard variable is set",
        "docs/ci.md#the-variables"),
    row(bazel_shard_status_variable, path_values, "the same, when no GILD_ shard variable is set",
        "docs/ci.md#the-variables"),
    row(junit_file_variable, path_values, "a JUnit document of the run, written when it ends",
        "docs/ci.md#the-variables"),
    row(xml_output_variable, path_values, "the same, when GILD_JUNIT_FILE is unset",
        "docs/ci.md#the-variables"),
    row(warnings_file_variable, path_values, "a line for each case running for over 60 seconds",
        "docs/ci.md#the-variables"),
    row(premature_exit_variable, path_values, "a file that exists while the run is in progress",
        "docs/ci.md#the-variables"),
    row(test_filter_variable, {"a name filter; empty counts as unset", non_empty_text},
        "the filter when the command line has none", "docs/ci.md#the-variables"),
    row(terminal_variable, {"a terminfo name", text}, "the escape sequences of colours",
        "docs/command-line.md#variables", absent),
    row(no_color_variable, {"set and not empty switches it on", non_empty_switch},
        "no colour unless `--color always` asks for it", "docs/command-line.md#colour", absent),
    row(tags_variable,
        {"a tag expression: `[a][b]`, `[a],[b]`, `~[a]`; empty counts as unset", tag_expression},
        "the cases whose tags match, after the name filters", "docs/command-line.md#selecting-by-tag"),
    row(rerun_failed_variable, path_values,
        "when the file exists, only the cases it names; this run's failed cases go into it",
        "docs/command-line.md#rerunning-failed-cases"),
    row(json_file_variable, path_values, "the json event stream of the run, with each failure's position",
        "docs/ci.md#the-json-result-file"),
    row(annotations_variable, {"`github`; empty counts as unset", annotations},
        "a workflow-command line on standard error for each failed check", "docs/ci.md#annotations"),
    row(repeat_variable, {"a positive decimal number, or `until-fail`", repeat_rounds},
        "runs the selection that many times, each round with its own summary",
        "docs/command-line.md#repeating-a-run"),
};

// Nine digits reach down to one nanosecond, the finest step of a Duration. A tenth digit is
// refused, not rounded.
constexpr std::size_t max_fraction_digits = 9;
// Far beyond any case's time, and well inside what a Duration holds, a
// deadline that far from now included.
constexpr std::uint64_t max_seconds = std::uint64_t{1} << 32;

// True for empty text as well, so parse_seconds tests for emptiness itself.
bool all_digits(std::string_view digits) {
  for (const char c : digits) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

}  // namespace

// The span views a constant with static storage, so it stays valid for the whole run.
std::span<const VariableRow> variable_table() { return rows; }

const VariableRow& variable_row(std::string_view name) {
  for (const VariableRow& known : rows) {
    if (known.name == name) return known;
  }
  // Nothing is returned after this call, so it must not come back.
  fail_on_main_thread("internal error: the runner reads " + std::string(name) +
                      ", which is missing from its list of variables");
}

Expected<std::optional<VariableValue>, RunStop> read_variable_value(const EnvLookup& env,
                                                                    std::string_view name) {
  const std::optional<std::string> value = env(name);
  // An unset variable is answered before the table is consulted. The result equals that of a set
  // variable whose parser counts its text as unset, so callers cannot tell the two apart.
  if (!value) return std::optional<VariableValue>();
  return variable_row(name).parse(name, *value);
}

namespace detail {
void variable_read_as_another_type(std::string_view name) {
  // The mistake would lie in the runner's code and not in the user's environment, hence a failure
  // here and not a RunStop.
  fail_on_main_thread("internal error: the runner reads " + std::string(name) +
                      " as another type than its row gives");
}
}  // namespace detail

// Unset and refused text both give false, and the message of a refusal is dropped. The variable's
// row must hold a bool.
bool switched_on(const EnvLookup& env, std::string_view variable) {
  const Expected<std::optional<bool>, RunStop> on = read_variable<bool>(env, variable);
  return on && on->value_or(false);
}

std::optional<std::size_t> parse_thread_count(std::string_view value) {
  const Expected<std::uint64_t, detail::DecimalError> count = detail::parse_u64(value);
  // Zero is refused along with unreadable text, which is why the message asks for a positive
  // integer.
  if (!count || *count == 0) return std::nullopt;
  if (*count > std::numeric_limits<std::size_t>::max()) return std::nullopt;
  return static_cast<std::size_t>(*count);
}

std::string bad_thread_count_message(std::string_view value) {
  return quoted_value(thread_count_variable, value) + ", should be a positive integer.";
}

// Works in integers throughout, so a decimal fraction such as 0.1 is exact and not rounded as a
// floating-point number would be.
std::optional<Duration> parse_seconds(std::string_view text) {
  const std::size_t point = text.find('.');
  // Without a point, `point` is npos and this takes the whole text.
  const std::string_view whole = text.substr(0, point);
  const std::string_view fraction =
      point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
  // Letting only digits through rules out signs, exponents and a second point. `.5` fails because
  // its whole part is empty.
  if (whole.empty() || !all_digits(whole) || !all_digits(fraction)) return std::nullopt;
  // A point must be followed by one to nine digits, so `2.` is refused while `2` is fine.
  if (point != std::string_view::npos && (fraction.empty() || fraction.size() > max_fraction_digits)) {
    return std::nullopt;
  }
  const Expected<std::uint64_t, detail::DecimalError> seconds = detail::parse_u64(whole);
  if (!seconds) return std::nullopt;
  std::uint64_t nanoseconds = 0;
  // Missing digits count as zeros on the right: for `0.5` the loop takes 5, then eight zeros, and
  // ends at 500000000 nanoseconds.
  for (std::size_t i = 0; i < max_fraction_digits; ++i) {
    nanoseconds =
        nanoseconds * 10 + (i < fraction.size() ? static_cast<std::uint64_t>(fraction[i] - '0') : 0);
  }
  // The whole value, fraction and all, must stay within the limit.
  if (*seconds > max_seconds || (*seconds == max_seconds && nanoseconds > 0)) return std::nullopt;
  // Cannot overflow: the limit of 2^32 seconds is about 4.3e18 nanoseconds, and 64 signed bits
  // hold about 9.2e18.
  const Duration total = std::chrono::seconds(*seconds) + std::chrono::nanoseconds(nanoseconds);
  // Digits alone cannot make a negative number, so this catches zero, written `0` or `0.000`.
  if (total <= Duration::zero()) return std::nullopt;
  return total;
}

// A missing value, an unreadable one and one too large for size_t all give the default; no error
// reaches the caller.
std::size_t stack_size_from_setting(const std::optional<std::string>& value) {
  if (!value) return default_worker_stack_size;
  const Expected<std::uint64_t, detail::DecimalError> bytes = detail::parse_u64(*value);
  if (!bytes || *bytes > SIZE_MAX) return default_worker_stack_size;
  return static_cast<std::size_t>(*bytes);
}

namespace {

// Expects at least one of the two flags to be true; with both false it would report the index as
// set. The flags are tested before any parsing, so half a pair is reported as such even when its
// value is bad.
Expected<std::optional<ShardPlan>, RunStop> read_family(const EnvLookup& env, const ShardVariables& names,
                                                        bool total_set, bool index_set) {
  if (!total_set)
    return RunStop{std::string(names.index) + " is set but " + std::string(names.total) + " is not."};
  if (!index_set)
    return RunStop{std::string(names.total) + " is set but " + std::string(names.index) + " is not."};
  Expected<std::optional<std::uint64_t>, RunStop> total = read_variable<std::uint64_t>(env, names.total);
  if (!total) return std::move(total).error();
  Expected<std::optional<std::uint64_t>, RunStop> index = read_variable<std::uint64_t>(env, names.index);
  if (!index) return std::move(index).error();
  // Both optionals hold a value here: the variables are set, and the shard parsers give either a
  // number or a RunStop. Indexes start at zero, so a total of 4 allows 0 to 3.
  if (**index >= **total) {
    // Fetched again from the environment so that the message quotes the text as written, not the
    // parsed number.
    return RunStop{quoted_value(names.index, *env(names.index)) + ", should be below " +
                   std::string(names.total) + " (" + std::to_string(**total) + ")."};
  }
  ShardPlan plan{static_cast<std::size_t>(**index), static_cast<std::size_t>(**total), std::nullopt};
  Expected<std::optional<std::string>, RunStop> status = read_variable<std::string>(env, names.status_file);
  // The status file is optional: unset or empty leaves the plan without one.
  if (status && *status)
    plan.status_file = ResultFile{std::filesystem::path(std::move(**status)), names.status_file};
  return std::optional<ShardPlan>(std::move(plan));
}

}  // namespace

// The first family with a total or an index set decides, and families are never mixed: a lone
// GILD_ total is an error even beside a complete Bazel pair. A status file alone selects no
// family, and with neither number set there is no plan.
Expected<std::optional<ShardPlan>, RunStop> read_shard_plan(const EnvLookup& env) {
  for (const ShardVariables& names : {gild_shard_variables, bazel_shard_variables}) {
    // Asks only whether the variable is present, so an empty total still selects its family and is
    // then judged by its parser.
    const bool total_set = env(names.total).has_value();
    const bool index_set = env(names.index).has_value();
    if (total_set || index_set) return read_family(env, names, total_set, index_set);
  }
  return std::optional<ShardPlan>();
}

}  // namespace gild
