/*
 * Layers environment variables over settings already decided elsewhere, looking each one up
 * through the caller's EnvLookup. The shard plan is read first and is the only step that reports a
 * problem; file paths then replace earlier values, while the filter applies only if none is
 * present. One entry point returns the problem to its caller, the other hands it to
 * fail_on_main_thread.
 */
#include "engine_variables.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "failure_report.hpp"

namespace gild {
namespace {

std::optional<std::string> non_empty(const EnvLookup& env, std::string_view variable) {
  std::optional<std::string> value = env(variable);
  if (value && value->empty()) return std::nullopt;
  return value;
}

}  // namespace

Expected<RunSettings, EnvironmentProblem> add_engine_variables(RunSettings settings, const EnvLookup& env) {
  Expected<std::optional<ShardPlan>, EnvironmentProblem> shard = read_shard_plan(env);
  if (!shard) return std::move(shard).error();
  settings.shard = std::move(shard).value();

  std::optional<std::string> junit = non_empty(env, junit_file_variable);
  // An empty GILD_JUNIT_FILE counts as unset here, so XML_OUTPUT_FILE still gets its turn.
  if (!junit) junit = non_empty(env, xml_output_variable);
  if (junit) settings.junit_file = std::filesystem::path(*junit);
  if (std::optional<std::string> warnings = non_empty(env, warnings_file_variable)) {
    settings.warnings_file = std::filesystem::path(*warnings);
  }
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
