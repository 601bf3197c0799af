#pragma once
// What must hold while a run is in progress and no longer after it: exit()
// during the run fails it, and an interrupting signal runs the clean-ups
// before it ends the process.

#include "process/exit_guard.hpp"
#include "process/signal_cleanup.hpp"

namespace gild {

struct RunGuard {
  ExitGuard exit_guard;
  SignalCleanup signal_cleanup;
};

}  // namespace gild
