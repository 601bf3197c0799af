#pragma once
// Failures that no case can take: a check that fails on a thread that works
// for no case (a static initialiser, main before or after the run, a thread
// that no case started, such as a pool made before the run) or after its
// case has ended (a thread the case left running). Neither can fail a case,
// so each one is written to the run's standard error (gild/run_stderr.hpp)
// when it happens, as one error line with the failure's text below it, and
// counted: a run that saw any
// ends with status 101 though every case passed, its reports unchanged.

#include <cstddef>
#include <string_view>

#include "suite/recorded_failures.hpp"

namespace gild::detail {

// Writes "error: <what>, at <position>:" and the failure's text on standard
// error, and counts the failure. The position is the failure's, else
// `otherwise`; with neither, the line ends after `what`. Best effort: the
// line has no other place to go.
void note_unowned_failure(std::string_view what, const RecordedFailure& failure,
                          std::string_view otherwise = {}) noexcept;

// How many failures no case could take since the process started; usable
// from static initialisers on.
std::size_t unowned_failure_count() noexcept;

// Counts failures that no case could take in the process of an isolated
// case, whose lines that process's record carried here.
void count_unowned_failures(std::size_t count) noexcept;

}  // namespace gild::detail
