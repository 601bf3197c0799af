#pragma once
// The thread a case runs on: a POSIX thread with a stack size of our choosing
// (std::thread cannot set one), the case's name on the thread, an alternate
// signal stack so that a stack overflow can still be reported, and a record of
// whether the thread ended by an uncaught failure. The execution loop joins it
// after the case's record has arrived; a handle dropped without join (an
// abandoned worker) detaches.

#include <pthread.h>

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "gild/expected.hpp"

namespace gild {

// A stack size that pthreads accept: at least the system's minimum, in
// whole pages.
std::size_t usable_stack_size(std::size_t requested);

// The longest prefix of `name` that fits the kernel's 15-byte thread names
// without splitting a UTF-8 sequence.
std::string kernel_thread_name(std::string_view name);
// Its length in bytes; at most 15.
std::size_t kernel_thread_name_length(std::string_view name) noexcept;

// Runs `body` as the thread of case `name` would, catching what escapes it:
// the escape is reported through the failure reporter and the result is true.
bool run_guarded(std::string_view name, const std::function<void()>& body);

// Room for the fatal-signal handler (crash_wrapper.cpp) when a worker's own
// stack has run out.
inline constexpr std::size_t worker_signal_stack_size = std::size_t{64} * 1024;

class WorkerThread {
 public:
  // Whichever of the thread's end and the handle's letting go comes second
  // learns of the other; see ThreadEnd in worker_thread.cpp.
  enum class EndState : unsigned char { running, finished, abandoned };

  // What a worker runs, together with what its thread needs, in one object
  // that the starting thread makes: a task that allocates nothing costs its
  // thread no allocation either. The thread and its handle share it; the
  // handle frees it after the join, an abandoned thread itself.
  class Task {
   public:
    Task() = default;
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;
    virtual ~Task() = default;

    // The thread's name; valid while the task lives.
    virtual std::string_view name() const noexcept = 0;
    virtual void run() = 0;
    // Called on the thread once run() has returned or thrown (not when the
    // thread is unwound by cancellation), with whether something escaped
    // it: what the task hands over once its thread's end is known goes here.
    // True when this failed too.
    virtual bool finish(bool /*run_failed*/) { return false; }

    // Runs the task on the calling thread as a worker would: run(), then
    // finish(); true when either failed.
    bool run_here();

   private:
    friend class WorkerThread;
    bool ended_by_failure_ = false;  // read only after join
    std::atomic<EndState> end_state_{EndState::running};
    std::shared_ptr<Task> thread_reference_;  // the thread's own, dropped as it ends
    // The thread's alternate signal stack. Not on the thread's own stack: the
    // pages a thread used below its start are given back when it ends and
    // would be faulted in again by the next. Never cleared: only the kernel
    // writes to it.
    alignas(16) char signal_stack_[worker_signal_stack_size];
  };

  // Starts `task` on a new thread named after it, with a stack of
  // `stack_size` (a usable_stack_size); the error is pthread_create's.
  static Expected<WorkerThread> start(std::shared_ptr<Task> task, std::size_t stack_size);

  WorkerThread(WorkerThread&& other) noexcept;
  WorkerThread& operator=(WorkerThread&& other) noexcept;
  WorkerThread(const WorkerThread&) = delete;
  WorkerThread& operator=(const WorkerThread&) = delete;
  // A thread never joined is detached and runs on by itself.
  ~WorkerThread();

  // Waits for the thread; true when it ended by an uncaught failure.
  bool join();

 private:
  WorkerThread(pthread_t handle, std::shared_ptr<Task> task) noexcept;
  static void* thread_main(void* argument);
  void release() noexcept;

  pthread_t handle_{};
  bool joinable_ = false;
  std::shared_ptr<Task> task_;
};

}  // namespace gild
