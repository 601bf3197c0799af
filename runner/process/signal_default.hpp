#pragma once
// Putting a signal back to what it does without handlers, from a handler too.

#include <signal.h>

namespace gild {

inline void set_default_action(int signal_number) noexcept {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  ::sigaction(signal_number, &action, nullptr);
}

}  // namespace gild
