#pragma once
// Calls that may try to end the process and must not: a clean-up that calls
// exit(), quick_exit() or abort(), or that faults, while the runner is
// already ending the process with a status of its own choosing. The exit
// traps and the fatal-signal handler that the end of the process installs
// (process_end.cpp) jump back out of such a call, and the next clean-up runs.
//
// Leaving by a jump skips the destructors of the abandoned call's frames:
// acceptable only because the process ends right after.

#include <functional>

namespace gild {

// Runs `call`, catching what it throws. False when it was left by an escape
// or threw.
bool call_escapable(const std::function<void()>& call) noexcept;

// Inside call_escapable on this thread: jumps back out of it. Otherwise
// returns. Signal-safe.
void escape_if_in_escapable_call() noexcept;

}  // namespace gild
