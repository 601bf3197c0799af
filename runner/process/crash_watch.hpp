#pragma once
// A crash on a case's thread ends the process, but it need not end the run's
// report with it. Before the cases start, the run arms a watcher: a thread of
// its own, blocked on a semaphore, with every signal blocked. The crash handler
// (crash_wrapper.cpp) posts its notice and waits, for at most
// crash_report_time_limit, while the watcher finishes the report with
// ordinary code -- the crashing thread can do nothing that is not
// async-signal-safe, the watcher can. Then the handler lets the crash end the
// process.
//
// The watcher is best effort: a process that crashed may have broken what the
// report needs (the heap, a lock held by the dead thread), so the handler
// never waits longer than the limit and then falls back on its own report.

#include <pthread.h>

#include <chrono>
#include <functional>
#include <string_view>

namespace gild {

inline constexpr std::chrono::seconds crash_report_time_limit{10};

// What the crash handler knows; its views stay valid while it waits.
struct CrashNotice {
  std::string_view case_name;
  // "fatal signal SIGSEGV", "terminate called after throwing ...".
  std::string_view message;
  // What the case had printed when it crashed.
  std::string_view output;
};

// Reports the crash on the watcher's thread; true when the report is done,
// false when it was not the run's to make (the run had already reported).
using CrashReport = std::function<bool(const CrashNotice&)>;

class CrashWatch {
 public:
  // Starts the watcher. Call on the thread that runs the cases' loop, while
  // no case runs. Only one watch is armed at a time: a watch made while
  // another is armed stays idle.
  explicit CrashWatch(CrashReport report);
  CrashWatch(const CrashWatch&) = delete;
  CrashWatch& operator=(const CrashWatch&) = delete;
  // Disarms and joins the watcher.
  ~CrashWatch();

  // False when no watcher could be started (then crashes report as before).
  bool armed() const noexcept { return started_; }

 private:
  static void* watch(void* self);

  CrashReport report_;
  pthread_t thread_{};
  bool started_ = false;
};

// True while a watcher is armed. Signal-safe.
bool crash_watch_armed() noexcept;

// From a crash handler: hands `notice` to the armed watcher and waits for its
// report, at most crash_report_time_limit. True when the report was made.
// Signal-safe.
bool hand_crash_to_watch(const CrashNotice& notice) noexcept;

}  // namespace gild
