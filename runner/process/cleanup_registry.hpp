#pragma once
// The runner's side of the clean-up registry (gild/cleanup.hpp): the run of
// every clean-up when the process ends, after which the registry is closed.

#include <functional>
#include <optional>

#include "gild/cleanup.hpp"

namespace gild {

// Closes the registry and calls every registered clean-up once, newest
// first, each as an escapable call: one that throws, exits or faults is
// abandoned and the next runs. Registrations made afterwards run at once.
void run_cleanups_at_end() noexcept;

// Whether the registry has been closed by the end of the process.
bool cleanups_closed() noexcept;

// For the runner's own files: registers `cleanup`, or, when the registry is
// closed, calls it at once and returns none instead of throwing.
std::optional<CleanupRegistration> register_cleanup_unless_closed(std::function<void()> cleanup);

}  // namespace gild
