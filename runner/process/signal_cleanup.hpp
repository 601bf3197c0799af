#pragma once
// SIGINT, SIGTERM and SIGHUP during a run: the registered clean-ups run
// before the signal ends the process, which still dies by that signal.
//
// The handler only notes the signal's number and posts a semaphore; a
// watcher thread blocked on it ends the process (process_end.hpp):
// the clean-ups, bounded in time, then the signal again at its default
// action. A second signal while the clean-ups run does not cut them short.
// No thread's signal mask changes.
//
// Only signals at their default action are taken over: a suite that handles
// or ignores one itself (nohup) keeps it. A child forked by a case gets the
// action that was in place before the run. No descriptor is involved, so
// nothing a case forks or closes keeps the watcher from its end. Without a
// thread for the watcher, the run goes on without signal clean-ups.

namespace gild {

class SignalCleanup {
 public:
  SignalCleanup();
  SignalCleanup(const SignalCleanup&) = delete;
  SignalCleanup& operator=(const SignalCleanup&) = delete;
  // Restores the previous actions and stops the watcher.
  ~SignalCleanup();

  // The handlers are in place for this run.
  bool active() const noexcept { return active_; }

 private:
  bool active_ = false;
};

}  // namespace gild
