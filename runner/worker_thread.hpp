#pragma once
// The thread a case runs on: a POSIX thread with a stack size of our choosing
// (std::thread cannot set one), the case's name on the thread, an alternate
// signal stack so that a stack overflow can still be reported, and a record of
// whether the thread ended by an uncaught failure. The execution loop joins it
// after the case's record has arrived; a handle dropped without join (an
// abandoned worker) detaches.

#include <pthread.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "gild/expected.hpp"

namespace gild {

inline constexpr std::size_t default_worker_stack_size = 2 * 1024 * 1024;

// GILD_MIN_STACK as a decimal byte count, else the default; read once.
std::size_t worker_stack_size();
// The stack size a GILD_MIN_STACK value asks for (none or unreadable: the
// default).
std::size_t stack_size_from_setting(const char* value);

// The longest prefix of `name` that fits the kernel's 15-byte thread names
// without splitting a UTF-8 sequence.
std::string kernel_thread_name(std::string_view name);
// Its length in bytes; at most 15.
std::size_t kernel_thread_name_length(std::string_view name) noexcept;

// Runs `body` as the thread of case `name` would, catching what escapes it:
// the escape is reported through the failure reporter and the result is true.
bool run_guarded(std::string_view name, const std::function<void()>& body);

class WorkerThread {
 public:
  // Starts `body` on a new thread named `name`; the error is pthread_create's.
  static Expected<WorkerThread> start(std::string name, std::function<void()> body);

  WorkerThread(WorkerThread&& other) noexcept;
  WorkerThread& operator=(WorkerThread&& other) noexcept;
  WorkerThread(const WorkerThread&) = delete;
  WorkerThread& operator=(const WorkerThread&) = delete;
  // A thread never joined is detached and runs on by itself.
  ~WorkerThread();

  // Waits for the thread; true when it ended by an uncaught failure.
  bool join();

 private:
  struct Shared;
  WorkerThread(pthread_t handle, std::shared_ptr<Shared> shared) noexcept;
  static void* thread_main(void* argument);
  void release() noexcept;

  pthread_t handle_{};
  bool joinable_ = false;
  std::shared_ptr<Shared> shared_;
};

}  // namespace gild
