#pragma once
// What a case has to tell the run rather than its own report -- that a tool
// left processes running, that a sandbox home could not be removed -- goes
// to the run's standard error, past the capture of the case's output.
//
// In the run's own process that is descriptor 2, written whole so that two
// cases' lines do not interleave. A case that runs in a process of its own
// (process isolation) has its captured output on descriptor 2: there the
// text is kept and travels to the run's process with the case's result,
// which writes it to its standard error.

#include <string_view>

namespace gild {

// Best effort: the text has no other place to go.
void write_to_run_stderr(std::string_view text) noexcept;

}  // namespace gild
