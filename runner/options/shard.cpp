#include "options/shard.hpp"

#include <cstdint>
#include <limits>

#include "gild/decimal.hpp"

namespace gild {
namespace {

EnvironmentProblem problem(std::string message, SourceLocation where = SourceLocation::current()) {
  return EnvironmentProblem{std::move(message), where};
}

std::string quoted_value(std::string_view variable, std::string_view value) {
  return std::string(variable) + " is `" + std::string(value) + "`";
}

// A decimal count that fits in size_t; none otherwise.
std::optional<std::size_t> parse_count(std::string_view value) {
  const Expected<std::uint64_t, DecimalError> number = parse_u64(value);
  if (!number || *number > std::numeric_limits<std::size_t>::max()) return std::nullopt;
  return static_cast<std::size_t>(*number);
}

Expected<std::optional<ShardPlan>, EnvironmentProblem> read_family(
    const EnvLookup& env, const ShardVariables& names, const std::optional<std::string>& total_text,
    const std::optional<std::string>& index_text) {
  if (!total_text) {
    return problem(std::string(names.index) + " is set but " + std::string(names.total) + " is not.");
  }
  if (!index_text) {
    return problem(std::string(names.total) + " is set but " + std::string(names.index) + " is not.");
  }
  const std::optional<std::size_t> total = parse_count(*total_text);
  if (!total) return problem(quoted_value(names.total, *total_text) + ", should be a number.");
  if (*total == 0) return problem(quoted_value(names.total, *total_text) + ", should be at least 1.");
  const std::optional<std::size_t> index = parse_count(*index_text);
  if (!index) return problem(quoted_value(names.index, *index_text) + ", should be a number.");
  if (*index >= *total) {
    return problem(quoted_value(names.index, *index_text) + ", should be below " + std::string(names.total) +
                   " (" + std::to_string(*total) + ").");
  }
  ShardPlan plan{*index, *total, std::nullopt};
  if (std::optional<std::string> status = env(names.status_file); status && !status->empty()) {
    plan.status_file = ResultFile{std::filesystem::path(std::move(*status)), names.status_file};
  }
  return std::optional<ShardPlan>(std::move(plan));
}

}  // namespace

Expected<std::optional<ShardPlan>, EnvironmentProblem> read_shard_plan(const EnvLookup& env) {
  for (const ShardVariables& names : {gild_shard_variables, bazel_shard_variables}) {
    std::optional<std::string> total = env(names.total);
    std::optional<std::string> index = env(names.index);
    if (total || index) return read_family(env, names, total, index);
  }
  return std::optional<ShardPlan>();
}

void keep_shard_share(std::vector<TestEntry>& selection, const ShardPlan& plan) {
  std::size_t kept = 0;
  for (std::size_t position = plan.index; position < selection.size();) {
    if (kept != position) selection[kept] = std::move(selection[position]);
    ++kept;
    // Compared as the distance left: position + total wraps around for
    // totals near the largest size_t and would deal earlier entries again.
    if (selection.size() - position <= plan.total) break;
    position += plan.total;
  }
  selection.resize(kept);
}

}  // namespace gild
