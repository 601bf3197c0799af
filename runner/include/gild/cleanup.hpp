#pragma once
// Clean-ups for what a case leaves outside the process when the process ends
// under it.
//
// A case that makes something outside the process (a temporary directory, a
// child process) owns it and removes it when the case ends. When the process
// ends before the case does -- SIGINT, SIGTERM or SIGHUP during a run, a call
// to exit() during a run, or the runner ending the process while cases still
// run (fail-fast, a closed output) -- the runner first calls every registered
// clean-up, newest first. The clean-ups get a few seconds in all; then the
// process ends regardless. One that throws, calls exit() or abort(), or
// faults is abandoned and the next one runs; the process still ends the way
// the runner decided.
//
// A crash (a fatal signal or std::terminate on a case's thread) runs no
// clean-ups: the process is in an unknown state.
//
// Once the clean-ups have begun, the process is ending: no further case
// starts, and register_cleanup calls a new clean-up at once and then fails
// the calling case, so that it makes nothing more.
//
// In a child process that a case forked, registering and releasing do
// nothing: the child never runs clean-ups of the run.
//
// A clean-up runs on a runner thread, never inside a signal handler, while
// the case that registered it may still be running: it must not wait for
// that case, and it must not register or unregister clean-ups itself.

#include <cstdint>
#include <functional>
#include <optional>

namespace gild {

// Keeps one clean-up registered for as long as it lives.
class [[nodiscard]] CleanupRegistration {
 public:
  CleanupRegistration() noexcept = default;
  CleanupRegistration(CleanupRegistration&& other) noexcept;
  CleanupRegistration& operator=(CleanupRegistration&& other) noexcept;
  CleanupRegistration(const CleanupRegistration&) = delete;
  CleanupRegistration& operator=(const CleanupRegistration&) = delete;
  // Unregisters; waits while the clean-up is running on another thread.
  ~CleanupRegistration();

  // Unregisters now; afterwards the clean-up is never called.
  void release() noexcept;
  bool registered() const noexcept { return id_ != 0; }

 private:
  friend std::optional<CleanupRegistration> register_cleanup_unless_closed(std::function<void()> cleanup);
  explicit CleanupRegistration(std::uint64_t id) noexcept : id_(id) {}
  std::uint64_t id_ = 0;
};

CleanupRegistration register_cleanup(std::function<void()> cleanup);

// Calls every registered clean-up once, newest first, and forgets them. The
// runner calls this before it ends a process with cases still running; a
// suite that ends its process by itself may call it too.
void run_cleanups() noexcept;

}  // namespace gild
