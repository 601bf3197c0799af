#include "process/worker_thread.hpp"

#include <cxxabi.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <mutex>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

#include "base/current_exception.hpp"
#include "base/never_destroyed.hpp"
#include "gild/text.hpp"
#include "process/failure_report.hpp"
#include "process/thread_create.hpp"

namespace gild {
namespace {

// Makes `memory` the calling thread's alternate signal stack. The memory is
// the caller's and is never cleared: only the kernel writes to it. It stays
// installed until uninstall(): a thread that ends with it installed must
// leave the memory to whoever joins the thread.
class AltSignalStack {
 public:
  AltSignalStack(void* memory, std::size_t size) {
    stack_t stack{};
    stack.ss_sp = memory;
    stack.ss_size = size;
    installed_ = ::sigaltstack(&stack, &previous_) == 0;
  }
  AltSignalStack(const AltSignalStack&) = delete;
  AltSignalStack& operator=(const AltSignalStack&) = delete;
  ~AltSignalStack() = default;
  void uninstall() noexcept {
    if (installed_) ::sigaltstack(&previous_, nullptr);
    installed_ = false;
  }
  // The thread had a stack of someone else's before (a sanitizer's runtime
  // gives each thread one and frees whatever is installed when the thread
  // ends): it must get it back.
  bool replaced_another() const noexcept { return installed_ && (previous_.ss_flags & SS_DISABLE) == 0; }

 private:
  stack_t previous_{};
  bool installed_ = false;
};

// A joined thread is gone, and its signal stack with it, so a thread that
// will be joined ends with the stack installed: one system call less per
// case. A thread whose handle let it go (an abandoned worker) takes the stack
// down, since the memory goes with its last reference; so does a thread that
// had another stack before ours.
class ThreadEnd {
 public:
  ThreadEnd(std::atomic<WorkerThread::EndState>& state, AltSignalStack& stack) noexcept
      : state_(state), stack_(stack) {}
  ThreadEnd(const ThreadEnd&) = delete;
  ThreadEnd& operator=(const ThreadEnd&) = delete;
  ~ThreadEnd() {
    const bool abandoned =
        state_.exchange(WorkerThread::EndState::finished) == WorkerThread::EndState::abandoned;
    if (abandoned || stack_.replaced_another()) stack_.uninstall();
  }

 private:
  std::atomic<WorkerThread::EndState>& state_;
  AltSignalStack& stack_;
};

// Tasks of threads let go after their case ended but before they were gone:
// their signal stacks may still be installed, so the memory is kept for the
// process's life (and stays reachable, which leak checkers want).
std::mutex g_kept_tasks_mutex;
NeverDestroyed<std::vector<std::shared_ptr<WorkerThread::Task>>> g_kept_tasks;

class ThreadAttributes {
 public:
  ThreadAttributes() { ::pthread_attr_init(&attributes_); }
  ThreadAttributes(const ThreadAttributes&) = delete;
  ThreadAttributes& operator=(const ThreadAttributes&) = delete;
  ~ThreadAttributes() { ::pthread_attr_destroy(&attributes_); }
  pthread_attr_t* get() noexcept { return &attributes_; }

 private:
  pthread_attr_t attributes_;
};

}  // namespace

std::size_t usable_stack_size(std::size_t requested) {
  const long minimum = ::sysconf(_SC_THREAD_STACK_MIN);
  const long page = ::sysconf(_SC_PAGESIZE);
  std::size_t size =
      std::max<std::size_t>(requested, minimum > 0 ? static_cast<std::size_t>(minimum)
                                                   : static_cast<std::size_t>(PTHREAD_STACK_MIN));
  if (page > 0) {
    const auto page_size = static_cast<std::size_t>(page);
    if (size % page_size != 0 && size <= SIZE_MAX - page_size) size += page_size - size % page_size;
  }
  return size;
}

std::size_t kernel_thread_name_length(std::string_view name) noexcept {
  constexpr std::size_t limit = 15;
  return detail::utf8_prefix(name, limit).size();
}

std::string kernel_thread_name(std::string_view name) {
  return std::string(name.substr(0, kernel_thread_name_length(name)));
}

// The forced unwind's handler binds a null reference (see call_catching).
// The report is made only when something escaped: a case that ends normally
// costs no allocation here.
__attribute__((no_sanitize("null"))) bool run_guarded(std::string_view name,
                                                      const std::function<void()>& body) {
  const SourceLocation here = SourceLocation::current();
  std::optional<CurrentException> escaped;
  try {
    body();
    return false;
  } catch (abi::__forced_unwind&) {
    throw;  // thread cancellation must finish unwinding
  } catch (...) {
    escaped = describe_current_exception();
  }
  FailureReport report{std::string(name), current_thread_id(), here.file_name(),
                       here.line(),       here.column(),       {}};
  if (escaped->where) {
    report.file = escaped->where->file_name();
    report.line = escaped->where->line();
    report.column = escaped->where->column();
  }
  report.message = std::move(*escaped).take_report_text();
  report_failure(std::move(report));
  return true;
}

void* WorkerThread::thread_main(void* argument) {
  Task& task = *static_cast<Task*>(argument);
  // Released however the thread ends, pthread_exit() included, and after
  // thread_end has settled the signal stack in the task.
  const std::shared_ptr<Task> keep_alive = std::move(task.thread_reference_);
  const std::string_view task_name = task.name();
  char name[16];
  const std::size_t length = kernel_thread_name_length(task_name);
  std::memcpy(name, task_name.data(), length);
  name[length] = '\0';
  ::pthread_setname_np(::pthread_self(), name);
  AltSignalStack signal_stack(task.signal_stack_, sizeof task.signal_stack_);
  const ThreadEnd thread_end(task.end_state_, signal_stack);
  task.ended_by_failure_ = task.run_here();
  return nullptr;
}

bool WorkerThread::Task::run_here() {
  const bool run_failed = run_guarded(name(), [this] { run(); });
  return finish(run_failed) || run_failed;
}

Expected<WorkerThread> WorkerThread::start(std::shared_ptr<Task> task, std::size_t stack_size) {
  ThreadAttributes attributes;
  int status = ::pthread_attr_setstacksize(attributes.get(), stack_size);
  if (status != 0) return std::error_code(status, std::system_category());

  task->thread_reference_ = task;
  pthread_t handle{};
  // A worker started from inside a case (a run nested in one) is still the runner's.
  status = create_thread_directly(&handle, attributes.get(), &thread_main, task.get());
  if (status != 0) {
    task->thread_reference_.reset();
    return std::error_code(status, std::system_category());
  }
  return WorkerThread(handle, std::move(task));
}

WorkerThread::WorkerThread(pthread_t handle, std::shared_ptr<Task> task) noexcept
    : handle_(handle), joinable_(true), task_(std::move(task)) {}

WorkerThread::WorkerThread(WorkerThread&& other) noexcept
    : handle_(other.handle_), joinable_(std::exchange(other.joinable_, false)),
      task_(std::move(other.task_)) {}

WorkerThread& WorkerThread::operator=(WorkerThread&& other) noexcept {
  if (this != &other) {
    release();
    handle_ = other.handle_;
    joinable_ = std::exchange(other.joinable_, false);
    task_ = std::move(other.task_);
  }
  return *this;
}

WorkerThread::~WorkerThread() { release(); }

void WorkerThread::release() noexcept {
  if (!joinable_) return;
  joinable_ = false;
  if (task_->end_state_.exchange(EndState::abandoned) == EndState::finished) {
    try {
      const std::lock_guard lock(g_kept_tasks_mutex);
      g_kept_tasks.value.push_back(task_);
    } catch (...) {
      ::pthread_join(handle_, nullptr);  // no memory to keep it: it is gone in a moment
      return;
    }
  }
  ::pthread_detach(handle_);
}

bool WorkerThread::join() {
  if (!joinable_) return false;
  joinable_ = false;
  ::pthread_join(handle_, nullptr);
  return task_->ended_by_failure_;
}

}  // namespace gild
