#include "process/process_end.hpp"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "process/capture.hpp"
#include "process/cleanup_registry.hpp"
#include "process/console_flush.hpp"
#include "process/escapable_call.hpp"
#include "process/park_forever.hpp"
#include "process/signal_default.hpp"
#include "process/thread_create.hpp"

namespace gild {
namespace {

std::atomic<bool> g_claimed{false};
std::atomic<pid_t> g_owner{0};
// Written by the claiming thread before anything can read it: the watchdog
// gets a copy, and only the claiming thread concludes from it.
ProcessEnding g_ending;

// Ends the process as `ending` says, from any thread. Signal-safe.
[[noreturn]] void conclude(ProcessEnding ending) noexcept {
  if (ending.by_signal) {
    set_default_action(ending.value);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, ending.value);
    ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    ::raise(ending.value);
    // A signal whose default action does not end the process.
    end_process_at_once(128 + ending.value);
  }
  end_process_at_once(ending.value);
}

struct Watch {
  ProcessEnding ending;
  timespec deadline;
};
Watch g_watch;

void* watch_the_end(void*) {
  while (::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &g_watch.deadline, nullptr) == EINTR) {
  }
  conclude(g_watch.ending);
}

// Best effort: without a thread to spare the clean-ups run unbounded.
void start_watchdog(ProcessEnding ending) noexcept {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  now.tv_sec += static_cast<time_t>(cleanup_time_limit.count());
  g_watch = Watch{ending, now};

  pthread_attr_t attributes;
  if (::pthread_attr_init(&attributes) != 0) return;
  ::pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
  ::pthread_attr_setstacksize(&attributes, std::size_t{64} * 1024);
  // Signals sent to the process are none of the watchdog's business.
  sigset_t all;
  sigset_t previous;
  sigfillset(&all);
  ::pthread_sigmask(SIG_SETMASK, &all, &previous);
  pthread_t watchdog{};
  // The runner's, even when a case's exit() claimed the end.
  (void)create_thread_directly(&watchdog, &attributes, &watch_the_end, nullptr);
  ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  ::pthread_attr_destroy(&attributes);
}

// While the process ends, exit() and quick_exit() from a clean-up leave only
// that clean-up; from the ending thread elsewhere they end the process as
// decided; from any other thread they wait for the end. Each trap arms its
// successor first: a call consumes the handler it reaches.
void arm_exit_trap() noexcept;
void arm_quick_exit_trap() noexcept;

void on_exit_while_ending(int, void*) {
  arm_exit_trap();
  escape_if_in_escapable_call();
  if (this_thread_ends_process()) conclude(g_ending);
  park_forever();
}

void on_quick_exit_while_ending() {
  arm_quick_exit_trap();
  escape_if_in_escapable_call();
  if (this_thread_ends_process()) conclude(g_ending);
  park_forever();
}

void arm_exit_trap() noexcept { (void)::on_exit(&on_exit_while_ending, nullptr); }
void arm_quick_exit_trap() noexcept { (void)std::at_quick_exit(&on_quick_exit_while_ending); }

void on_fatal_signal_while_ending(int) {
  escape_if_in_escapable_call();
  if (this_thread_ends_process()) conclude(g_ending);
  park_forever();
}

void arm_fatal_signal_traps() noexcept {
  struct sigaction action {};
  action.sa_handler = &on_fatal_signal_while_ending;
  action.sa_flags = SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  for (const int signal_number : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) {
    ::sigaction(signal_number, &action, nullptr);
  }
}

pid_t thread_id() noexcept { return ::gettid(); }

}  // namespace

bool claim_process_end(ProcessEnding ending) noexcept {
  bool expected = false;
  if (!g_claimed.compare_exchange_strong(expected, true)) return false;
  g_ending = ending;
  g_owner.store(thread_id());
  start_watchdog(ending);
  return true;
}

bool claim_process_end_for_crash() noexcept {
  bool expected = false;
  if (!g_claimed.compare_exchange_strong(expected, true)) return false;
  g_owner.store(thread_id());
  return true;
}

bool process_end_claimed() noexcept { return g_claimed.load(); }

bool this_thread_ends_process() noexcept { return g_claimed.load() && g_owner.load() == thread_id(); }

void finish_process_end() noexcept {
  // From here this thread's stream writes go to the console, not a capture.
  abandon_capture_for_crash();
  arm_exit_trap();
  arm_quick_exit_trap();
  arm_fatal_signal_traps();
  run_cleanups_at_end();
  std::fflush(nullptr);
  conclude(g_ending);
}

void end_process_at_once(int status) noexcept { ::_exit(status); }

void end_process(ProcessEnding ending) noexcept {
  if (!claim_process_end(ending)) park_forever();
  flush_standard_streams();
  finish_process_end();
}

}  // namespace gild
