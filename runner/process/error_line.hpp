#pragma once
// The runner's own last words: one "error: ..." line on standard error, and
// the one value that says "stop here with this line".
//
// Whatever the cases left in the standard streams' buffers goes out first, as
// before each of the runner's writes (console_flush.hpp); the line itself is
// one write straight to descriptor 2, best effort, since what fails there has
// no other place to be reported.

#include <optional>
#include <string>
#include <string_view>

#include "gild/source_location.hpp"
#include "process/exit_status.hpp"

namespace gild {

// Why a session stops before or instead of its work: the text of its line
// and the status the process ends with.
struct RunStop {
  std::string text;
  int status = status_failure;
  // Set for a bad value of the environment: the stop is then the main
  // thread's failure raised at this line of the runner (a failure report,
  // status 101), not an "error: " line.
  std::optional<SourceLocation> raised_at = std::nullopt;
};

// Writes `lines`, whole lines with their newlines, to standard error after
// what the standard streams hold. Once the process is ending on another
// thread, that thread's words are the last: this one waits for the end.
void write_stderr_lines(std::string_view lines);

// "error: <text>\n", as write_stderr_lines writes.
void write_error_line(std::string_view text);

// Writes the stop's line, or reports the main thread's failure (which does
// not return), and gives the stop's status.
int stop_run(const RunStop& stop);

}  // namespace gild
