#pragma once
// exit() and quick_exit() while a run is in progress. Left alone they would
// end the process with whatever status the caller asked for (often 0, so a
// failing run would pass), without a summary and with the captured output
// lost. While an ExitGuard lives, such a call instead writes the captured
// output of the case that made it (of every running case, when the caller is
// no case's thread) to standard output, one error line to standard error,
// runs the registered clean-ups and ends the process with status 101.
//
// The handlers are registered once, at the first run (after the program's
// static objects were constructed, so they run before those are destroyed);
// outside a run, and in a child forked during one, they do nothing.
// _exit() and _Exit() cannot be intercepted.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gild {

class ExitGuard {
 public:
  ExitGuard();
  ExitGuard(const ExitGuard&) = delete;
  ExitGuard& operator=(const ExitGuard&) = delete;
  ~ExitGuard();
};

// "exit(<status>)", or "quick_exit()": its handlers are not told the status.
std::string exit_call_text(std::optional<int> status);

// The error line, "error: ..." and a newline. `caller` is the case whose
// thread made the call, none for any other thread; `running` names the
// cases running at that moment, in start order.
std::string exit_error_line(std::string_view call, std::optional<std::string_view> caller,
                            const std::vector<std::string_view>& running);

}  // namespace gild
