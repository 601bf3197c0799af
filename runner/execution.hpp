#pragma once
// The runner's main loop: selection, ordering, scheduling N cases at a time,
// the tally, the log file, listing, and the exit status.

#include <cstdint>
#include <span>
#include <vector>

#include "gild/entry.hpp"
#include "gild/expected.hpp"
#include "settings.hpp"

namespace gild {

// One run; true when it succeeded.
Expected<bool> run_console(const RunSettings& settings, std::span<const TestEntry> entries);
// One listing.
std::error_code list_console(const RunSettings& settings, std::span<const TestEntry> entries);

// The selected entries in table order (ignore flags adjusted by ignored_mode).
std::vector<TestEntry> select_entries(const RunSettings& settings, std::span<const TestEntry> entries);

// Reorders `cases` by the seeded shuffle.
template <class Case>
void shuffle_order(std::uint64_t seed, std::vector<Case>& cases);

// The default worker count: the thread-count variable, else the machine's
// logical processors, else 1.
std::size_t thread_count();

}  // namespace gild
