#include "process/signal_cleanup.hpp"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <system_error>
#include <thread>

#include "base/never_destroyed.hpp"
#include "gild/eintr.hpp"
#include "gild/unique_fd.hpp"
#include "process/process_end.hpp"
#include "process/run_process.hpp"

namespace gild {
namespace {

constexpr std::array handled_signals = {SIGINT, SIGTERM, SIGHUP};

// Set up on the main thread before the handlers go in, cleared after they
// are out; the handlers only read.
struct SignalState {
  std::array<struct sigaction, handled_signals.size()> previous{};
  std::array<bool, handled_signals.size()> taken{};
  std::atomic<int> pipe_write{-1};
  int pipe_read = -1;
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
  const int pipe_write = signals.pipe_write.load();
  if (!is_run_process() || pipe_write < 0) {
    // A forked child, or the run just ended: what would have happened
    // without us.
    const std::size_t index = index_of(signal_number);
    if (index < handled_signals.size()) ::sigaction(signal_number, &signals.previous[index], nullptr);
    ::raise(signal_number);
  } else {
    // A second signal while the clean-ups run changes nothing: they are
    // bounded in time already. A full pipe holds a signal to act on.
    const auto byte = static_cast<unsigned char>(signal_number);
    (void)::write(pipe_write, &byte, 1);
  }
  errno = saved_errno;
}

// Returns when the pipe's writing end closes (the run ended); a signal
// number read means the process ends by that signal, after the clean-ups.
void watch_signals(int pipe_read) {
  unsigned char byte = 0;
  if (retry_on_eintr([&] { return ::read(pipe_read, &byte, 1); }) <= 0) return;
  end_process(ProcessEnding::with_signal(byte));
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
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) {
    g_in_use = false;
    return;
  }
  UniqueFd read_end(ends[0]);
  UniqueFd write_end(ends[1]);
  (void)::fcntl(write_end.get(), F_SETFL, O_NONBLOCK);
  try {
    signals.watcher = std::thread(watch_signals, read_end.get());
  } catch (const std::system_error&) {
    g_in_use = false;
    return;
  }
  // From here the state holds them, where the handler can read them.
  signals.pipe_read = read_end.release();
  signals.pipe_write = write_end.release();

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
  const int pipe_write = signals.pipe_write.exchange(-1);
  ::close(pipe_write);
  // A signal that came before the handlers went out is acted on here.
  signals.watcher.join();
  ::close(signals.pipe_read);
  signals.pipe_read = -1;
  g_in_use = false;
}

}  // namespace gild
