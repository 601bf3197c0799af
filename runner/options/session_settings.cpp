/*
 * Builds a session's settings from the arguments, the environment and the suite's options.
 * settings_from drives the work: it parses the command line, then passes the resulting RunSettings
 * by value through add_engine_variables, add_tag_selection and add_run_variables, each of which
 * returns them extended or a RunStop. The first stop ends the chain, so the order of the reads
 * decides which of several bad values is reported. Result file paths are settled last, and only
 * for a process that was not asked to run an isolated case.
 */
#include "options/session_settings.hpp"

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <utility>

#include "gild/text.hpp"
#include "options/options.hpp"
#include "options/result_paths.hpp"
#include "options/thread_count.hpp"
#include "options/variables.hpp"
#include "process/worker_thread.hpp"

namespace gild {
namespace {

// A bad value of the environment: the main thread's failure, raised at the
// line that consulted the variable.
RunStop environment_stop(std::string text, SourceLocation where = SourceLocation::current()) {
  // The default argument is evaluated at the call, so where is the line of the caller.
  return RunStop{std::move(text), status_failure, where};
}

std::optional<ResultFile> named_file(const EnvLookup& env, std::string_view variable) {
  Expected<std::optional<std::string>, RunStop> path = read_variable<std::string>(env, variable);
  // A path has no bad value; an empty one counts as unset.
  if (!path || !*path) return std::nullopt;
  return ResultFile{std::filesystem::path(std::move(**path)), variable};
}

}  // namespace

Expected<RunSettings, RunStop> add_engine_variables(RunSettings settings, const EnvLookup& env) {
  Expected<std::optional<ShardPlan>, RunStop> shard = read_shard_plan(env);
  // Only the text of the error is kept; environment_stop supplies the failure status and this line
  // as the place. The tag expression's error, by contrast, is passed on as it came.
  if (!shard) return environment_stop(std::move(shard).error().text);
  settings.shard = std::move(shard).value();

  settings.junit_file = named_file(env, junit_file_variable);
  // The second variable is consulted only when the first names no file, so the first wins when
  // both are set.
  if (!settings.junit_file) settings.junit_file = named_file(env, xml_output_variable);
  settings.warnings_file = named_file(env, warnings_file_variable);
  settings.premature_exit_file = named_file(env, premature_exit_variable);
  // Filters from the command line replace the variable's rather than add to it. The variable gives
  // a single pattern, whatever it contains.
  if (settings.filters.empty()) {
    Expected<std::optional<std::string>, RunStop> filter =
        read_variable<std::string>(env, test_filter_variable);
    if (filter && *filter) settings.filters.push_back(std::move(**filter));
  }
  return settings;
}

Expected<RunSettings, RunStop> add_tag_selection(RunSettings settings, const EnvLookup& env) {
  Expected<std::optional<TagExpression>, RunStop> tags = read_variable<TagExpression>(env, tags_variable);
  if (!tags) return std::move(tags).error();
  // Unset leaves no expression, and select_entries then skips the tag test.
  settings.tags = std::move(tags).value();
  settings.rerun_failed_file = named_file(env, rerun_failed_variable);
  return settings;
}

Expected<RunSettings, RunStop> add_run_variables(RunSettings settings, const EnvLookup& env,
                                                 const RunOptions& options) {
  // A listing starts no workers, and --test-threads wins.
  if (!settings.list && !settings.test_threads) {
    Expected<std::optional<std::uint64_t>, RunStop> threads =
        read_variable<std::uint64_t>(env, thread_count_variable);
    if (!threads) return environment_stop(std::move(threads).error().text);
    // The variable comes first, then the suite's option, then the CPUs: with the variable unset
    // and an option of 4 this gives 4, and with the variable at 8 it gives 8.
    settings.test_threads = threads->value_or(options.test_threads.value_or(available_parallelism()));
  }
  Expected<std::optional<std::uint64_t>, RunStop> stack =
      read_variable<std::uint64_t>(env, min_stack_variable);
  // A bad value falls back to the default just as an unset one does, and does not stop the session
  // as a bad thread count would.
  settings.worker_stack_size =
      usable_stack_size(stack && *stack ? static_cast<std::size_t>(**stack) : default_worker_stack_size);
  Expected<std::optional<std::string>, RunStop> terminal = read_variable<std::string>(env, terminal_variable);
  if (terminal) settings.terminal = std::move(terminal).value();
  settings.no_color = switched_on(env, no_color_variable);
  Expected<std::optional<std::uint64_t>, RunStop> slowest =
      read_variable<std::uint64_t>(env, slowest_variable);
  if (!slowest) return std::move(slowest).error();
  // Zero leaves the setting as it was, the same as not setting the variable.
  if (*slowest && **slowest > 0) settings.slowest = static_cast<std::size_t>(**slowest);

  Expected<std::optional<Isolation>, RunStop> isolation = read_variable<Isolation>(env, isolation_variable);
  if (!isolation) return std::move(isolation).error();
  // The suite's choice applies only when the variable is unset; a bad value has already stopped
  // the session above.
  settings.isolation = isolation->value_or(options.isolation);
  Expected<std::optional<Duration>, RunStop> timeout = read_variable<Duration>(env, case_timeout_variable);
  if (!timeout) return std::move(timeout).error();
  settings.case_timeout = *timeout;

  // What CI tools read beside the report: not a test engine's, so apart from
  // add_engine_variables.
  settings.json_file = named_file(env, json_file_variable);
  Expected<std::optional<bool>, RunStop> annotations = read_variable<bool>(env, annotations_variable);
  if (!annotations) return std::move(annotations).error();
  settings.github_annotations = annotations->value_or(false);
  // A listing runs nothing, so it has no rounds either.
  if (!settings.list) {
    Expected<std::optional<std::uint64_t>, RunStop> rounds =
        read_variable<std::uint64_t>(env, repeat_variable);
    if (!rounds) return std::move(rounds).error();
    // A value of 3 makes RepeatPlan{3, false} and 0 makes RepeatPlan{0, true}, so zero is passed
    // on marked instead of being refused. Unset leaves the plan untouched.
    if (*rounds) settings.repeat = RepeatPlan{**rounds, **rounds == 0};
  }
  return settings;
}

SessionSettings settings_from(const Expected<std::vector<std::string>, RunStop>& arguments,
                              const Expected<EnvironmentSnapshot, NonUtf8Variable>& environment,
                              const RunOptions& options) {
  SessionSettings made;
  std::optional<EnvLookup> env;
  // Starts as a successful read that found no case, so an unreadable environment leaves
  // isolated_case_asked false.
  Expected<std::optional<IsolatedCase>, RunStop> request = std::optional<IsolatedCase>();
  if (environment) {
    env = environment->lookup();
    made.backtraces = switched_on(*env, backtrace_variable);
    request = read_variable<IsolatedCase>(*env, isolated_case_variable);
    // A malformed request counts as asked too. Its error is held back until the run's settings are
    // made, so an earlier bad value is reported in its place.
    made.isolated_case_asked = !request || request->has_value();
  }
  // Moves made out, so the caller must return the result at once. What was filled in before the
  // stop, such as backtraces, isolated_case_asked and output, goes with it.
  const auto stop = [&](RunStop why) {
    made.stop = std::move(why);
    return std::move(made);
  };

  // Tested only after the environment has been looked at, so that even this stop carries
  // backtraces and isolated_case_asked.
  if (!arguments) return stop(arguments.error());
  const std::vector<std::string>& args = *arguments;
  // Indexes count from the program name, so the first argument after it is reported as argument 1.
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (!detail::is_valid_utf8(args[i]))
      return stop(RunStop{"argument " + std::to_string(i) + " is not valid UTF-8"});
  }
  // From here on env holds a value, which the dereferences below rely on.
  if (!environment) return stop(RunStop{non_utf8_variable_message(environment.error().name)});

  CommandLineOutcome outcome = parse_command_line(args, *env);
  switch (outcome.kind) {
    case CommandLineOutcome::Kind::HelpShown:
      // Returns before the engine, tag and run variables are read, so a bad value in one of those
      // does not keep the help from being shown. run keeps its defaults.
      made.help = true;
      made.output = std::move(outcome.output);
      return made;
    case CommandLineOutcome::Kind::UsageError: return stop(RunStop{std::move(outcome.message)});
    case CommandLineOutcome::Kind::EnvironmentError:
      // Unlike a usage error, this one carries the failure status and the place that the parser
      // recorded.
      return stop(RunStop{std::move(outcome.message), status_failure, outcome.where});
    case CommandLineOutcome::Kind::Settings: break;
  }
  // Set before the remaining steps, so a stop in one of them still carries the text to print.
  made.output = std::move(outcome.output);
  Expected<RunSettings, RunStop> engine = add_engine_variables(std::move(outcome.settings), *env);
  if (!engine) return stop(std::move(engine).error());
  Expected<RunSettings, RunStop> tagged = add_tag_selection(std::move(engine).value(), *env);
  if (!tagged) return stop(std::move(tagged).error());
  Expected<RunSettings, RunStop> run = add_run_variables(std::move(tagged).value(), *env, options);
  if (!run) return stop(std::move(run).error());
  made.run = std::move(run).value();
  // The whole list, program name included, not just what the parser left over.
  made.run.arguments = args;

  // Returns before the result files are settled: their paths stay as given, and neither a clash
  // between them nor an irregular target stops this process.
  if (made.isolated_case_asked) {
    if (!request) return stop(std::move(request).error());
    made.isolated_case = std::move(request).value();
    return made;
  }
  // Comes last because it needs every file setting in place: the JUnit, warnings and rerun paths
  // come from the earlier steps and the JSON path from add_run_variables. It rewrites the paths
  // inside made.run.
  if (Expected<void, RunStop> settled = settle_result_files(made.run); !settled) {
    return stop(std::move(settled).error());
  }
  return made;
}

}  // namespace gild
