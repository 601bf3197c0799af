#pragma once
// Splitting one run across machines the way test engines do it: the engine
// starts the same executable once per shard and names the shard through the
// environment; each process runs every total-th entry of the selection.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "gild/entry.hpp"
#include "gild/expected.hpp"
#include "gild/source_location.hpp"
#include "options/environment.hpp"
#include "options/settings.hpp"
#include "options/variables.hpp"

namespace gild {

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

// A bad value of an engine's variable, and the line that found it; it stops
// the process on the main thread.
struct EnvironmentProblem {
  std::string message;
  SourceLocation where;
};

// None when neither family's pair is present. A pair with one variable
// missing, a value that is not a number, a total of 0 or an index not below
// the total is a problem. The status file comes from the pair's own family.
Expected<std::optional<ShardPlan>, EnvironmentProblem> read_shard_plan(const EnvLookup& env);

// Keeps the entries at the positions p with p % total == index, in order:
// round robin spreads a run of slow, similarly named entries over the shards.
void keep_shard_share(std::vector<TestEntry>& selection, const ShardPlan& plan);

}  // namespace gild
