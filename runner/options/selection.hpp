#pragma once
// Which registered entries a run or listing takes, and the width to which
// benchmark names are padded.

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

#include "gild/entry.hpp"
#include "options/settings.hpp"

namespace gild {

// Equality with `exact`, else byte-wise substring.
bool name_matches(std::string_view name, std::string_view pattern, bool exact);

// Filters, then skip patterns, then the tag expression, then the
// expected-failure exclusion, then the ignored mode, then this shard's share
// when the run is sharded, then the names of the rerun file when it was
// read; table order is kept. Entries come back as copies because the ignored mode may
// clear their `ignore` flag.
std::vector<TestEntry> select_entries(const RunSettings& settings, std::span<const TestEntry> entries);

// Over all registered entries: the name length of the last entry among those
// with the longest padded name (benchmarks count their name, others 0).
std::size_t name_width(std::span<const TestEntry> entries);

}  // namespace gild
