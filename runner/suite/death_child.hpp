#pragma once
// The child of a death check (gild/death_checks.hpp), from its start to its
// reaping. The child has standard output and error on pipes of its own and
// a third pipe, the status pipe, on which it says that it has come to the
// check's callable ('S') and, should the callable come back, how: 'R' it
// returned, 'T' and a text it threw. The parent reads all three until the
// child has ended (its pidfd), never waiting for what the child started,
// which it ends with the child's process group; a clean-up ends the child
// should the run's process end first (a time limit, an interrupt).

#include <cstddef>
#include <optional>

#include "gild/death_checks.hpp"
#include "gild/entry.hpp"
#include "suite/death_respawn.hpp"

namespace gild::detail {

// The descriptor on which the suite started again for a death check finds
// its status pipe, and those of its standard output and error, which it
// takes as its own once it comes to the check.
inline constexpr int death_status_fd = 3;
inline constexpr int death_output_fd = 4;
inline constexpr int death_error_fd = 5;

// In the suite started again for a death check, the number of the check
// whose callable it runs; none in any other process.
std::optional<std::size_t> requested_death_check();

// Runs the callable as the child, saying how it went on `status_fd`: in a
// process forked for the check, or in the suite started again for it.
// Never returns.
[[noreturn]] void run_as_death_child(void (*call)(void*), void* callable, int status_fd, bool started_again);

// The callable in a fork of the calling process.
DeathEnd fork_death_child(void (*call)(void*), void* callable);

// The suite started again for check `index` of `entry`'s case.
DeathEnd respawn_death_child(const DeathRespawn& respawn, const TestEntry& entry, std::size_t index);

}  // namespace gild::detail
