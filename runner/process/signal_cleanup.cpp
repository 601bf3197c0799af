#include "process/signal_cleanup.hpp"

#include <semaphore.h>
#include <signal.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <functional>
#include <system_error>
#include <thread>

#include "base/never_destroyed.hpp"
#include "process/process_end.hpp"
#include "process/run_process.hpp"

namespace gild {
namespace {

constexpr std::array handled_signals = {SIGINT, SIGTERM, SIGHUP};
constexpr int run_ended = -1;

// Set up on the main thread before the handlers go in, cleared after they
// are out. `arrived` holds the first signal's number, or run_ended when the
// run ended first; whichever sets it posts `wake`.
//
// A semaphore, not a pipe, wakes the watcher: a process forked by a case
// would inherit a pipe's writing end and hold off its end of file for as
// long as it lives, and a case that closes every descriptor would take the
// pipe away.
struct SignalState {
  std::array<struct sigaction, handled_signals.size()> previous{};
  std::array<bool, handled_signals.size()> taken{};
  sem_t wake{};
  std::atomic<bool> listening{false};
  std::atomic<int> arrived{0};
  std::thread watcher;
};

// Never destroyed: a process that exits during a run (a child forked by a
// case, say) must not destroy a watcher that still runs.
SignalState& signal_state() {
  static NeverDestroyed<SignalState> instance;
  return instance.value;
}

std::size_t index_of(int signal_number) noexcept {
  for (std::size_t i = 0; i < handled_signals.size(); ++i) {
    if (handled_signals[i] == signal_number) return i;
  }
  return handled_signals.size();
}

void on_signal(int signal_number) {
  const int saved_errno = errno;
  SignalState& signals = signal_state();
  if (!is_run_process() || !signals.listening.load()) {
    // A forked child, or the run just ended: what would have happened
    // without us.
    const std::size_t index = index_of(signal_number);
    if (index < handled_signals.size()) ::sigaction(signal_number, &signals.previous[index], nullptr);
    ::raise(signal_number);
  } else {
    // A second signal while the clean-ups run changes nothing: they are
    // bounded in time already.
    int none = 0;
    if (signals.arrived.compare_exchange_strong(none, signal_number)) (void)::sem_post(&signals.wake);
  }
  errno = saved_errno;
}

// Returns at the run's end; a signal that arrived first ends the process by
// that signal, after the clean-ups.
void watch_signals(SignalState& signals) {
  while (::sem_wait(&signals.wake) != 0 && errno == EINTR) {
  }
  if (const int signal_number = signals.arrived.load(); signal_number != run_ended) {
    end_process(ProcessEnding::with_signal(signal_number));
  }
}

bool at_default_action(int signal_number, struct sigaction& current) noexcept {
  if (::sigaction(signal_number, nullptr, &current) != 0) return false;
  return (current.sa_flags & SA_SIGINFO) == 0 && current.sa_handler == SIG_DFL;
}

std::atomic<bool> g_in_use{false};

}  // namespace

SignalCleanup::SignalCleanup() {
  // A run nested inside a case leaves the outer run's handlers in place.
  if (g_in_use.exchange(true)) return;
  SignalState& signals = signal_state();
  if (::sem_init(&signals.wake, 0, 0) != 0) {
    g_in_use = false;
    return;
  }
  signals.arrived = 0;
  try {
    signals.watcher = std::thread(watch_signals, std::ref(signals));
  } catch (const std::system_error&) {
    (void)::sem_destroy(&signals.wake);
    g_in_use = false;
    return;
  }
  signals.listening = true;

  struct sigaction action {};
  action.sa_handler = &on_signal;
  sigemptyset(&action.sa_mask);
  for (const int signal_number : handled_signals) sigaddset(&action.sa_mask, signal_number);
  for (std::size_t i = 0; i < handled_signals.size(); ++i) {
    signals.taken[i] = at_default_action(handled_signals[i], signals.previous[i]) &&
                       ::sigaction(handled_signals[i], &action, nullptr) == 0;
  }
  active_ = true;
}

SignalCleanup::~SignalCleanup() {
  if (!active_) return;
  SignalState& signals = signal_state();
  for (std::size_t i = 0; i < handled_signals.size(); ++i) {
    if (signals.taken[i]) ::sigaction(handled_signals[i], &signals.previous[i], nullptr);
    signals.taken[i] = false;
  }
  signals.listening = false;
  // Wakes the watcher, unless a signal did already: one that came before the
  // handlers went out is acted on here.
  int none = 0;
  if (signals.arrived.compare_exchange_strong(none, run_ended)) (void)::sem_post(&signals.wake);
  signals.watcher.join();
  (void)::sem_destroy(&signals.wake);
  g_in_use = false;
}

}  // namespace gild
