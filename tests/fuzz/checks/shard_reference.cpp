/*
 * Derives a shard plan from looked-up variables and counts the positions a shard gets.
 * reference_shard_plan tries two families of variables in order and settles on the first that has
 * a total or an index, whether it then accepts or refuses it. Totals and indexes are read through
 * reference_count.
 */
#include "fuzz/checks/shard_reference.hpp"

#include <algorithm>

namespace fuzz {

std::optional<std::uint64_t> reference_count(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
  // Compared as text with the largest value: no arithmetic that could wrap.
  const std::string_view digits = text.substr(std::min(text.find_first_not_of('0'), text.size()));
  constexpr std::string_view largest = "18446744073709551615";
  // Digit strings of equal length sort as text in the order of their values, so
  // 18446744073709551616 is refused here.
  if (digits.size() > largest.size() || (digits.size() == largest.size() && digits > largest)) {
    return std::nullopt;
  }
  // A text of zeros leaves no digits by now, which gives 0.
  std::uint64_t value = 0;
  for (const char digit : digits) value = value * 10 + static_cast<std::uint64_t>(digit - '0');
  return value;
}

ReferenceShardPlan reference_shard_plan(const VariableLookup& env) {
  struct Family {
    std::string total;
    std::string index;
    std::string status_file;
  };
  const Family families[] = {{"GILD_TOTAL_SHARDS", "GILD_SHARD_INDEX", "GILD_SHARD_STATUS_FILE"},
                             {"TEST_TOTAL_SHARDS", "TEST_SHARD_INDEX", "TEST_SHARD_STATUS_FILE"}};
  ReferenceShardPlan plan;
  for (const Family& family : families) {
    const std::optional<std::string> total_text = env(family.total);
    const std::optional<std::string> index_text = env(family.index);
    // A status file alone does not select a family, but a variable set to empty text counts as
    // set.
    if (!total_text && !index_text) continue;
    if (!total_text || !index_text) {
      // Names the variable that is present, not the missing one.
      plan.refused_variable = total_text ? family.total : family.index;
      return plan;
    }
    const std::optional<std::uint64_t> total = reference_count(*total_text);
    if (!total || *total == 0) {
      plan.refused_variable = family.total;
      plan.refused_for_value = true;
      return plan;
    }
    const std::optional<std::uint64_t> index = reference_count(*index_text);
    if (!index || *index >= *total) {
      plan.refused_variable = family.index;
      plan.refused_for_value = true;
      return plan;
    }
    plan.sharded = true;
    plan.total = *total;
    plan.index = *index;
    const std::optional<std::string> status = env(family.status_file);
    if (status && !status->empty()) {
      plan.status_file = status;
      plan.status_variable = family.status_file;
    }
    return plan;
  }
  return plan;
}

std::uint64_t share_size(std::uint64_t size, std::uint64_t index, std::uint64_t total) {
  // Also keeps size - 1 - index from wrapping, size 0 included.
  if (index >= size) return 0;
  // Size 10 in 3 shards gives 9 / 3 + 1 = 4, 8 / 3 + 1 = 3 and 7 / 3 + 1 = 3. The total must not
  // be 0.
  return (size - 1 - index) / total + 1;
}

}  // namespace fuzz
