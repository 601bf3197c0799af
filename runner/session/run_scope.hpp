#pragma once
// Everything a run changes in the process, owned by one object, so that a
// reader finds it in one place:
// - SIGPIPE ignored, for the rest of the process: a closed standard output
//   must be an I/O error value, and the flush at exit() after the run must not
//   become a death by signal either;
// - the premature-exit file, which exists while the run does;
// - while the cases run: the failure wrapper, which also routes what cases
//   print into their captures (with capture on), and the run guards, under
//   which exit() fails the run and an interrupting signal runs the clean-ups.
// Each is put back when its part ends, the newest first, except that with
// workers abandoned the wrapper stays installed: their threads may still
// print through the capture, and the process ends without handing the
// streams back. Every early end of the process goes through process_end.hpp.

#include <optional>
#include <system_error>

#include "options/settings.hpp"
#include "process/run_guard.hpp"
#include "report/result_files.hpp"

namespace gild {

class RunScope {
 public:
  RunScope() noexcept;
  RunScope(const RunScope&) = delete;
  RunScope& operator=(const RunScope&) = delete;
  ~RunScope();

  // Makes the premature-exit file `file` names, if any; the error of making it.
  std::error_code mark_premature_exit(const std::optional<ResultFile>& file);

  // Brackets the cases of a run. After end_cases, a signal or exit() that
  // claimed the end of the process on another thread parks this one.
  void begin_cases(bool capture);
  void end_cases(bool workers_abandoned);

  // For a run that finished with workers still running: the marker goes and
  // the process ends with `status` after the clean-ups, without returning.
  [[noreturn]] void end_with_abandoned_workers(int status) noexcept;

 private:
  std::optional<PrematureExitMarker> marker_;
  bool wrapper_installed_ = false;
  std::optional<RunGuard> guard_;
};

}  // namespace gild
