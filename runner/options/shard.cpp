#include "options/shard.hpp"

#include <utility>

namespace gild {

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
