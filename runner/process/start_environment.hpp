#pragma once
// The one read of the process's environment (gild/start_environment.hpp is the
// public side): a copy taken when a run starts, on the main thread, before any
// case can change the environment.

namespace gild {

// Copies the environment as it is now; lookups read the copy from then on.
void capture_start_environment();

// The value of `name` in the copy, or null; valid until the next capture. For
// the main thread while no case runs.
const char* captured_environment_value(const char* name);

}  // namespace gild
