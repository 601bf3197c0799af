#include "session/run_scope.hpp"

#include <csignal>

#include "process/crash_wrapper.hpp"
#include "process/park_forever.hpp"
#include "process/process_end.hpp"
#include "process/run_process.hpp"

namespace gild {

RunScope::RunScope() noexcept {
  std::signal(SIGPIPE, SIG_IGN);
  note_run_process();
}

RunScope::~RunScope() {
  if (guard_) end_cases(false);
}

std::error_code RunScope::mark_premature_exit(const std::optional<ResultFile>& file) {
  marker_.emplace(file);
  return marker_->error();
}

void RunScope::begin_cases(bool capture) {
  if (capture) {
    install_failure_wrapper();
    wrapper_installed_ = true;
  }
  guard_.emplace();
}

void RunScope::end_cases(bool workers_abandoned) {
  guard_.reset();
  // A signal or an exit() ends the process from another thread.
  if (process_end_claimed()) park_forever();
  if (wrapper_installed_ && !workers_abandoned) {
    remove_failure_wrapper();
    wrapper_installed_ = false;
  }
}

void RunScope::end_with_abandoned_workers(int status) noexcept {
  // Abandoned workers may still run: end after their clean-ups, without
  // static destructors, which could pull state from under them.
  marker_.reset();
  end_process(ProcessEnding::with_status(status));
}

}  // namespace gild
