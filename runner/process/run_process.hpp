#pragma once
// Which process runs the cases. A child that a case forks inherits a copy of
// the runner, which must never act as the runner there: no report, no
// clean-up, no verdict.

#include <string_view>

namespace gild {

// Notes the calling process as the one that runs cases; each session does.
void note_run_process() noexcept;

// The calling process is the one that runs the cases (or none was noted).
// Signal-safe.
bool is_run_process() noexcept;

// From now on the calling process runs no cases: exit() and the clean-ups
// are as they would be without a run. For a process that has become
// something else, such as the child of a death check.
void forget_run_process() noexcept;

// For a forked child that leaves the function of case `name`: one error line
// on standard error, then a failing status, without exit handlers or
// destructors.
[[noreturn]] void end_forked_child(std::string_view name) noexcept;

}  // namespace gild
