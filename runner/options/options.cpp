/*
 * Turns the argument list and the environment into a CommandLineOutcome. parse_command_line scans
 * the arguments, answers a help request before any value is validated, and otherwise lets
 * derive_settings run its steps in order. The steps fill one RunSettings between them; the first
 * that fails ends the derivation, and the half-filled settings are dropped. Whether the RunStop
 * carries a source location then decides between an environment error and a usage error.
 */
#include "options/options.hpp"

#include <chrono>
#include <cstdint>

#include "gild/decimal.hpp"
#include "gild/expected.hpp"
#include "options/help.hpp"
#include "options/options_scan.hpp"
#include "options/variables.hpp"

namespace gild {
namespace {

using Kind = CommandLineOutcome::Kind;

// One validation step: done, or the reason to stop. A stop raised at a line
// of the runner is a bad environment value; one without, a usage error.
using Step = Expected<void, RunStop>;

RunStop usage_error(std::string message) { return RunStop{std::move(message)}; }

// The default argument records the line that detected the bad value.
RunStop environment_error(std::string message, SourceLocation where = SourceLocation::current()) {
  return RunStop{std::move(message), status_failure, where};
}

// With "shuffle" and "flag" the message starts: The "shuffle" flag is only accepted when.
std::string unstable_only(std::string_view name, std::string_view what) {
  return "The \"" + std::string(name) + "\" " + std::string(what) +
         " is only accepted when unstable options are enabled with `-Z unstable-options`";
}

// Passes when unstable options are enabled or the option was not given. The message calls an
// option that takes a value an "option", and one without a "flag".
Step require_unstable(const ScannedArguments& given, bool unstable, OptionId id) {
  if (unstable || !given.given(id)) return {};
  const OptionRow& row = option_row(id);
  return usage_error(unstable_only(row.long_name, row.argument == ArgumentKind::None ? "flag" : "option"));
}

Expected<bool, RunStop> unstable_enabled(const ScannedArguments& given, const EnvLookup& env) {
  // The gate variable alone enables nothing: without -Z the answer is false and the variable is
  // not even read.
  if (!given.given(OptionId::Unstable)) return false;
  // Any value opens the gate.
  const Expected<std::optional<bool>, RunStop> gate = read_variable<bool>(env, unstable_gate_variable);
  if (!gate || !*gate) {
    return usage_error("the option `Z` is not accepted by this build; set " +
                       std::string(unstable_gate_variable) + " to allow it");
  }
  // Tested after the gate, so with the gate closed a misspelled value gets the message about the
  // gate.
  if (given.value(OptionId::Unstable) != "unstable-options") return usage_error("Unrecognized option to `Z`");
  return true;
}

// Either option turns time limits on, but only --ensure-time makes an excess an error. With
// neither, time_limits stays as it was and the three variables are not read, so a bad value in
// them goes unreported.
Step derive_time_limits(const ScannedArguments& given, bool unstable, const EnvLookup& env,
                        RunSettings& settings) {
  if (Step step = require_unstable(given, unstable, OptionId::ReportTime); !step) return step;
  if (Step step = require_unstable(given, unstable, OptionId::EnsureTime); !step) return step;
  if (!given.given(OptionId::ReportTime) && !given.given(OptionId::EnsureTime)) return {};

  TimeLimits limits;
  limits.error_on_excess = given.given(OptionId::EnsureTime);
  // Each variable is paired with the address of its field in `limits`, so the loop below writes
  // straight into that object. `limits` must therefore outlive the array.
  const std::pair<std::string_view, ThresholdPair*> kinds[] = {
      {unit_time_variable, &limits.unit},
      {integration_time_variable, &limits.integration},
      {doc_example_time_variable, &limits.doc_example},
  };
  for (const auto& [variable, pair] : kinds) {
    Expected<std::optional<ThresholdPair>, RunStop> read = read_variable<ThresholdPair>(env, variable);
    // The stop is rebuilt here so that it carries this line as its location, which marks it as an
    // environment error.
    if (!read) return environment_error(std::move(read).error().text);
    // The outer dereference opens the Expected, the inner one the optional. An unset variable
    // keeps the thresholds that TimeLimits starts with.
    if (*read) *pair = **read;
  }
  settings.time_limits = limits;
  return {};
}

Step derive_shuffle(const ScannedArguments& given, bool unstable, const EnvLookup& env,
                    RunSettings& settings) {
  if (Step step = require_unstable(given, unstable, OptionId::Shuffle); !step) return step;
  // Without unstable options the shuffle variable is ignored silently, whereas the flag has
  // already been refused above.
  if (unstable) settings.shuffle = given.given(OptionId::Shuffle) || switched_on(env, shuffle_variable);

  if (Step step = require_unstable(given, unstable, OptionId::ShuffleSeed); !step) return step;
  if (!unstable) return {};
  // The option wins over the variable, which is then not read, so a bad value there does no harm.
  // A seed from either source leaves settings.shuffle untouched.
  if (given.given(OptionId::ShuffleSeed)) {
    const Expected<std::uint64_t, detail::DecimalError> seed =
        detail::parse_u64(given.value(OptionId::ShuffleSeed));
    if (!seed) {
      return usage_error("argument for --shuffle-seed must be a number (error: " +
                         std::string(detail::decimal_error_text(seed.error())) + ")");
    }
    settings.shuffle_seed = *seed;
  } else {
    Expected<std::optional<std::uint64_t>, RunStop> seed =
        read_variable<std::uint64_t>(env, shuffle_seed_variable);
    if (!seed) return environment_error(std::move(seed).error().text);
    // The value is itself an optional: an unset variable leaves the seed empty.
    settings.shuffle_seed = *seed;
  }
  return {};
}

// Without the option, settings.test_threads keeps its initial value; the environment is not
// consulted here. There is no upper bound beyond what 64 bits hold.
Step derive_test_threads(const ScannedArguments& given, RunSettings& settings) {
  if (!given.given(OptionId::TestThreads)) return {};
  const Expected<std::uint64_t, detail::DecimalError> count =
      detail::parse_u64(given.value(OptionId::TestThreads));
  if (!count) {
    return usage_error("argument for --test-threads must be a number > 0 (error: " +
                       std::string(detail::decimal_error_text(count.error())) + ")");
  }
  // Zero parses as a number, so it needs a test of its own.
  if (*count == 0) return usage_error("argument for --test-threads must not be 0");
  settings.test_threads = *count;
  return {};
}

// Values must match exactly, in lower case. `--color=` gives an empty value and is refused like
// any other unknown one.
Step derive_color(const ScannedArguments& given, RunSettings& settings) {
  if (!given.given(OptionId::Color)) return {};
  const std::string& value = given.value(OptionId::Color);
  if (value == "auto") {
    settings.color = ColorMode::Auto;
  } else if (value == "always") {
    settings.color = ColorMode::Always;
  } else if (value == "never") {
    settings.color = ColorMode::Never;
  } else {
    return usage_error("argument for --color must be auto, always, or never (was " + value + ")");
  }
  return {};
}

// An explicit --format wins over --quiet, which only decides between terse and pretty when no
// format is given.
Step derive_format(const ScannedArguments& given, bool unstable, RunSettings& settings) {
  if (!given.given(OptionId::Format)) {
    settings.format = given.given(OptionId::Quiet) ? ReportFormat::Terse : ReportFormat::Pretty;
    return {};
  }
  const std::string& value = given.value(OptionId::Format);
  if (value == "pretty") {
    settings.format = ReportFormat::Pretty;
  } else if (value == "terse") {
    settings.format = ReportFormat::Terse;
  } else if (value == "json" || value == "junit") {
    // Here the value is what is unstable, not the option, so the message names the format, as in:
    // The "json" format.
    if (!unstable) return usage_error(unstable_only(value, "format"));
    settings.format = value == "json" ? ReportFormat::Json : ReportFormat::Junit;
  } else {
    return usage_error("argument for --format must be pretty, terse, json or junit (was " + value + ")");
  }
  return {};
}

// Validation and derivation in their fixed order: the first failing step
// decides the message.
Expected<RunSettings, RunStop> derive_settings(const ScannedArguments& given, const EnvLookup& env) {
  RunSettings settings;
  // This comes first because the later steps need its answer to accept or refuse unstable options.
  Expected<bool, RunStop> unstable_result = unstable_enabled(given, env);
  if (!unstable_result) return std::move(unstable_result).error();
  const bool unstable = *unstable_result;

  // When several of these are given without unstable options, the order of this list decides which
  // one is named.
  for (const OptionId id : {OptionId::ForceRunInProcess, OptionId::ExcludeShouldFail, OptionId::FailFast}) {
    if (Step step = require_unstable(given, unstable, id); !step) return std::move(step).error();
  }
  settings.force_run_in_process = given.given(OptionId::ForceRunInProcess);
  settings.exclude_should_fail = given.given(OptionId::ExcludeShouldFail);
  settings.fail_fast = given.given(OptionId::FailFast);

  if (Step step = derive_time_limits(given, unstable, env, settings); !step) return std::move(step).error();
  if (Step step = derive_shuffle(given, unstable, env, settings); !step) return std::move(step).error();

  const bool include_ignored = given.given(OptionId::IncludeIgnored);
  const bool only_ignored = given.given(OptionId::Ignored);
  settings.filter_exact = given.given(OptionId::Exact);
  settings.list = given.given(OptionId::List);
  settings.skip = given.values(OptionId::Skip);
  settings.run_benchmarks = given.given(OptionId::Bench);
  // Tests are left out only for --bench without --test. Both flags together run both kinds, and
  // --test alone changes nothing.
  settings.run_tests = !settings.run_benchmarks || given.given(OptionId::Test);
  if (given.given(OptionId::Logfile)) {
    settings.log_file = ResultFile{std::filesystem::path(given.value(OptionId::Logfile)), "--logfile"};
  }

  // Placed after the time and shuffle steps, so an error in one of those is reported ahead of this
  // conflict.
  if (include_ignored && only_ignored) {
    return usage_error("the options --include-ignored and --ignored are mutually exclusive");
  }
  settings.ignored_mode = include_ignored ? IgnoredMode::Include
                          : only_ignored  ? IgnoredMode::Only
                                          : IgnoredMode::Exclude;
  settings.filters = given.free_arguments;

  // Both spellings of the flag count, and the variable can only add to them: it cannot turn
  // capture back on once a flag is given.
  settings.no_capture = given.given(OptionId::NoCapture) || given.given(OptionId::NoCaptureDeprecated) ||
                        switched_on(env, no_capture_variable);

  if (Step step = derive_test_threads(given, settings); !step) return std::move(step).error();
  if (Step step = derive_color(given, settings); !step) return std::move(step).error();
  if (Step step = derive_format(given, unstable, settings); !step) return std::move(step).error();
  settings.show_output = given.given(OptionId::ShowOutput);
  return settings;
}

}  // namespace

CommandLineOutcome parse_command_line(const std::vector<std::string>& args, const EnvLookup& env) {
  CommandLineOutcome outcome;
  // An empty list has no program name to skip, and subspan(1) on an empty span is undefined
  // behavior.
  const std::span<const std::string> arguments =
      args.empty() ? std::span<const std::string>() : std::span<const std::string>(args).subspan(1);
  Expected<ScannedArguments, RunStop> scanned = scan_arguments(arguments);
  if (!scanned) {
    outcome.kind = Kind::UsageError;
    outcome.message = std::move(scanned).error().text;
    return outcome;
  }
  const ScannedArguments& given = *scanned;

  // Help wins over values that validation would refuse, as in `--help --test-threads=0`, but not
  // over grammar errors, which have already returned above.
  if (given.given(OptionId::Help)) {
    outcome.kind = Kind::HelpShown;
    outcome.output = help_text(args.empty() ? std::string_view("...") : std::string_view(args.front()));
    return outcome;
  }

  Expected<RunSettings, RunStop> derived = derive_settings(given, env);
  if (!derived) {
    RunStop stop = std::move(derived).error();
    // The location is the only thing that tells the two kinds of stop apart, so a step that
    // reports a bad variable must use environment_error.
    outcome.kind = stop.raised_at ? Kind::EnvironmentError : Kind::UsageError;
    outcome.message = std::move(stop.text);
    if (stop.raised_at) outcome.where = *stop.raised_at;
    return outcome;
  }
  outcome.settings = std::move(derived).value();
  // The warning accompanies a normal outcome: `kind` keeps its default, Settings, and the run can
  // go on.
  if (outcome.settings.log_file) outcome.output = "warning: `--logfile` is deprecated";
  return outcome;
}

}  // namespace gild
