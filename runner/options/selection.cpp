/*
 * Narrows the registered entries to those a run or listing takes. select_entries puts each entry
 * through the per-entry tests, copies the ones that pass, and then cuts the list by shard and by
 * rerun names, so shards divide what the filters left.
 */
#include "options/selection.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "options/shard.hpp"

namespace gild {
namespace {

bool matches_any(std::string_view name, const std::vector<std::string>& patterns, bool exact) {
  return std::any_of(patterns.begin(), patterns.end(),
                     [&](const std::string& pattern) { return name_matches(name, pattern, exact); });
}

}  // namespace

// An empty pattern is a substring of every name, but with exact it equals only an empty one.
bool name_matches(std::string_view name, std::string_view pattern, bool exact) {
  return exact ? name == pattern : name.find(pattern) != std::string_view::npos;
}

std::vector<TestEntry> select_entries(const RunSettings& settings, std::span<const TestEntry> entries) {
  std::vector<TestEntry> selected;
  selected.reserve(entries.size());
  for (const TestEntry& entry : entries) {
    // No filters means every name passes, so the empty list is tested first: any_of over it would
    // be false.
    if (!settings.filters.empty() && !matches_any(entry.name, settings.filters, settings.filter_exact))
      continue;
    if (!settings.skip.empty() && matches_any(entry.name, settings.skip, settings.filter_exact)) continue;
    if (settings.tags && !settings.tags->matches(entry.tags)) continue;
    if (settings.exclude_should_fail && entry.should_fail.expects_failure()) continue;
    if (settings.ignored_mode == IgnoredMode::Only && !entry.ignore) continue;
    TestEntry kept = entry;
    if (settings.ignored_mode != IgnoredMode::Exclude) kept.ignore = false;
    selected.push_back(kept);
  }
  if (settings.shard) keep_shard_share(selected, *settings.shard);
  // After the shards, so that each shard reruns its own share: the rerun
  // file does not move a case to another shard.
  if (settings.rerun_only) {
    // binary_search needs these names sorted in ascending byte order. A list that is present but
    // empty drops every entry.
    const std::vector<std::string>& names = *settings.rerun_only;
    std::erase_if(selected, [&names](const TestEntry& entry) {
      return !std::binary_search(names.begin(), names.end(), entry.name, std::less<>());
    });
  }
  return selected;
}

std::size_t name_width(std::span<const TestEntry> entries) {
  std::size_t longest_padded = 0;
  std::size_t width = 0;
  for (const TestEntry& entry : entries) {
    const std::size_t padded = entry.run.is_benchmark() ? entry.name.size() : 0;
    // With >= a tie goes to the later entry. Without benchmarks all count 0, so names of 5 and
    // then 2 characters give 2.
    if (padded >= longest_padded) {
      longest_padded = padded;
      width = entry.name.size();
    }
  }
  return width;
}

}  // namespace gild
