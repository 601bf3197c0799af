#pragma once
// The one way the runner ends the process before main returns: a failure on
// the main thread, exit() or quick_exit() during a run, SIGINT, SIGTERM or
// SIGHUP during a run, and a run that finished with cases still running.
//
// The first thread to claim the end decides how the process ends; any other
// path that wants to end it afterwards parks and leaves it to that thread.
// From the claim on, a watchdog bounds what is left: the clean-ups get
// cleanup_time_limit in all, and when it runs out the process ends as
// decided, whatever a clean-up is doing. A clean-up that calls exit(),
// quick_exit() or abort(), or faults, is abandoned and the next one runs;
// the decided status still wins.
//
// A crash on a case's thread (a fatal signal, std::terminate) claims the end
// too, so that nothing else ends the process under its report, but runs no
// clean-ups: the process is in an unknown state.

#include <chrono>

namespace gild {

inline constexpr std::chrono::seconds cleanup_time_limit{5};

// How the process ends: an exit status, or death by a signal at its default
// action.
struct ProcessEnding {
  bool by_signal = false;
  int value = 0;  // the status, or the signal's number

  static constexpr ProcessEnding with_status(int status) { return {false, status}; }
  static constexpr ProcessEnding with_signal(int signal_number) { return {true, signal_number}; }
};

// Claims the end of the process for the calling thread and starts the
// watchdog. False when another thread claimed it first: the caller must then
// write nothing more and park.
bool claim_process_end(ProcessEnding ending) noexcept;

// The same from a crash handler: no watchdog (no thread may start there).
// Signal-safe.
bool claim_process_end_for_crash() noexcept;

// The end has been claimed, by this thread or another. Signal-safe.
bool process_end_claimed() noexcept;
// The calling thread claimed the end. Signal-safe.
bool this_thread_ends_process() noexcept;

// After a successful claim: runs the clean-ups (bounded by the watchdog),
// flushes the C streams and ends the process as claimed.
[[noreturn]] void finish_process_end() noexcept;

// Claims the end (or parks), flushes the standard streams, then finishes:
// for paths with nothing of their own to write before the clean-ups.
[[noreturn]] void end_process(ProcessEnding ending) noexcept;

// Ends the process at once with `status`: no claim, clean-ups, flushes or
// exit handlers. For a process that must not act as the runner (a child
// forked by a case), whose clean-ups and buffers belong to its parent.
// Signal-safe.
[[noreturn]] void end_process_at_once(int status) noexcept;

}  // namespace gild
