/*
 * Lays the engine's variables over settings that are already filled in. The shard plan is read
 * first, and a bad one returns its error before the other variables are looked up. The file fields
 * are then assigned outright, so an unset variable clears what they held, while a filter is only
 * added where there was none.
 */
#include "options/engine_variables.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "process/failure_report.hpp"

namespace gild {
namespace {

std::optional<std::string> non_empty(const EnvLookup& env, std::string_view variable) {
  std::optional<std::string> value = env(variable);
  if (value && value->empty()) return std::nullopt;
  return value;
}

std::optional<ResultFile> named_file(const EnvLookup& env, std::string_view variable) {
  std::optional<std::string> value = non_empty(env, variable);
  if (!value) return std::nullopt;
  return ResultFile{std::filesystem::path(std::move(*value)), variable};
}

}  // namespace

Expected<RunSettings, EnvironmentProblem> add_engine_variables(RunSettings settings, const EnvLookup& env) {
  Expected<std::optional<ShardPlan>, EnvironmentProblem> shard = read_shard_plan(env);
  if (!shard) return std::move(shard).error();
  settings.shard = std::move(shard).value();

  settings.junit_file = named_file(env, junit_file_variable);
  // The second variable counts only when the first is unset or empty: with "" in the first and
  // "out.xml" in the second, the result is out.xml.
  if (!settings.junit_file) settings.junit_file = named_file(env, xml_output_variable);
  settings.warnings_file = named_file(env, warnings_file_variable);
  settings.premature_exit_file = named_file(env, premature_exit_variable);
  // Filters already in the settings win, and the variable is then not read.
  if (settings.filters.empty()) {
    if (std::optional<std::string> filter = non_empty(env, test_filter_variable)) {
      settings.filters.push_back(std::move(*filter));
    }
  }
  return settings;
}

RunSettings with_engine_variables(RunSettings settings, const EnvLookup& env) {
  Expected<RunSettings, EnvironmentProblem> added = add_engine_variables(std::move(settings), env);
  if (!added) fail_on_main_thread(added.error().message, added.error().where);
  return std::move(added).value();
}

}  // namespace gild
