#pragma once
// What the engine's shard variables must give, worked out the plain way, and
// which positions of a selection a shard holds.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace fuzz {

// A count as the shard variables spell it: an optional '+', then one or more
// ASCII digits (leading zeros allowed) worth at most 2^64 - 1. None for
// anything else.
std::optional<std::uint64_t> reference_count(std::string_view text);

using VariableLookup = std::function<std::optional<std::string>(std::string_view name)>;

struct ReferenceShardPlan {
  // The variable a refusal names first; empty when the variables are accepted.
  std::string refused_variable;
  // Whether the refused variable's value is what is wrong (it is then quoted),
  // rather than its partner missing.
  bool refused_for_value = false;
  bool sharded = false;
  std::uint64_t index = 0;
  std::uint64_t total = 1;
  std::optional<std::string> status_file;
  std::string status_variable;  // the variable that named it
};

// GILD_TOTAL_SHARDS and GILD_SHARD_INDEX when either is set, else
// TEST_TOTAL_SHARDS and TEST_SHARD_INDEX; both of the pair must be there, the
// total a count of at least 1, the index a count below it. The status file
// comes from the same family, unless empty.
ReferenceShardPlan reference_shard_plan(const VariableLookup& env);

// How many of the positions 0 to size - 1 are index modulo total.
std::uint64_t share_size(std::uint64_t size, std::uint64_t index, std::uint64_t total);

}  // namespace fuzz
