#pragma once
// Splitting one run across machines the way test engines do it: the engine
// starts the same executable once per shard and names the shard through the
// environment (read_shard_plan, variables.hpp); each process runs every
// total-th entry of the selection.

#include <vector>

#include "gild/entry.hpp"
#include "options/settings.hpp"

namespace gild {

// Keeps the entries at the positions p with p % total == index, in order:
// round robin spreads a run of slow, similarly named entries over the shards.
void keep_shard_share(std::vector<TestEntry>& selection, const ShardPlan& plan);

}  // namespace gild
