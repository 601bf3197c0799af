/*
 * Runs a case body on a POSIX thread and tells the joiner whether an exception escaped it.
 * WorkerThread::start puts the name and body in a Shared block owned jointly by handle and thread;
 * thread_main then names the thread, installs a signal stack and passes the body to run_guarded,
 * which reports what escapes. The resulting flag travels back through Shared and is read in join.
 * A thread is settled once, by join or by the detach in release, and a moved-from handle has
 * nothing left to settle.
 */
#include "worker_thread.hpp"

#include <cxxabi.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <exception>
#include <system_error>
#include <utility>
#include <vector>

#include "current_exception.hpp"
#include "failure_report.hpp"
#include "gild/decimal.hpp"
#include "gild/text.hpp"

namespace gild {
namespace {

// An alternate signal stack for the calling thread while the object lives.
class AltSignalStack {
 public:
  AltSignalStack() : memory_(std::max<std::size_t>(64 * 1024, 4 * MINSIGSTKSZ)) {
    stack_t stack{};
    stack.ss_sp = memory_.data();
    stack.ss_size = memory_.size();
    installed_ = ::sigaltstack(&stack, &previous_) == 0;
  }
  AltSignalStack(const AltSignalStack&) = delete;
  AltSignalStack& operator=(const AltSignalStack&) = delete;
  ~AltSignalStack() {
    // Runs before memory_ is freed, so the kernel is never left pointing at a released signal
    // stack.
    if (installed_) ::sigaltstack(&previous_, nullptr);
  }

 private:
  std::vector<char> memory_;
  stack_t previous_{};
  bool installed_ = false;
};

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

std::size_t usable_stack_size(std::size_t requested) {
  const long minimum = ::sysconf(_SC_THREAD_STACK_MIN);
  const long page = ::sysconf(_SC_PAGESIZE);
  // A setting of 0 or of too few bytes is raised to the system's minimum, below which
  // pthread_attr_setstacksize fails.
  std::size_t size = std::max<std::size_t>(requested, minimum > 0 ? static_cast<std::size_t>(minimum)
                                                                  : PTHREAD_STACK_MIN);
  if (page > 0) {
    const auto page_size = static_cast<std::size_t>(page);
    // Rounds up to whole pages: with 4096-byte pages, 20000 leaves 3616 over, so 480 are added to
    // make 20480. A size too near SIZE_MAX stays as it is, since the addition would wrap.
    if (size % page_size != 0 && size <= SIZE_MAX - page_size) size += page_size - size % page_size;
  }
  return size;
}

}  // namespace

std::size_t stack_size_from_setting(const char* value) {
  if (value == nullptr) return default_worker_stack_size;
  const Expected<std::uint64_t, DecimalError> bytes = parse_u64(value);
  if (!bytes || *bytes > SIZE_MAX) return default_worker_stack_size;
  return static_cast<std::size_t>(*bytes);
}

std::size_t worker_stack_size() {
  static const std::size_t size = stack_size_from_setting(std::getenv("GILD_MIN_STACK"));
  return size;
}

std::string kernel_thread_name(std::string_view name) {
  constexpr std::size_t limit = 15;
  return std::string(utf8_prefix(name, limit));
}

// The forced unwind's handler binds a null reference (see call_catching).
__attribute__((no_sanitize("null"))) bool run_guarded(std::string_view name,
                                                      const std::function<void()>& body) {
  // The position in this function stands in for the failure's own when the exception carries none.
  const SourceLocation here = SourceLocation::current();
  FailureReport report{std::string(name), current_thread_id(), here.file_name(), here.line(),
                       here.column(), {}};
  try {
    body();
    return false;
  } catch (abi::__forced_unwind&) {
    throw;  // thread cancellation must finish unwinding
  } catch (...) {
    const CurrentException escaped = describe_current_exception();
    if (escaped.where) {
      report.file = escaped.where->file_name();
      report.line = escaped.where->line();
      report.column = escaped.where->column();
    }
    report.message = escaped.report_text();
  }
  // Only the catch-all handler leads here: a normal return has left with false, and a forced
  // unwind was thrown on.
  report_failure(report);
  return true;
}

struct WorkerThread::Shared {
  std::string name;
  std::function<void()> body;
  bool ended_by_failure = false;  // read only after join
};

void* WorkerThread::thread_main(void* argument) {
  // Takes over the heap-held pointer that start released, so it is freed however the thread ends,
  // and Shared outlives a handle that was dropped early.
  std::unique_ptr<std::shared_ptr<WorkerThread::Shared>> owned(
      static_cast<std::shared_ptr<WorkerThread::Shared>*>(argument));
  WorkerThread::Shared& shared = **owned;
  ::pthread_setname_np(::pthread_self(), kernel_thread_name(shared.name).c_str());
  AltSignalStack signal_stack;
  shared.ended_by_failure = run_guarded(shared.name, shared.body);
  // The body's captures (the case, its channel end) go with the thread.
  shared.body = nullptr;
  return nullptr;
}

Expected<WorkerThread> WorkerThread::start(std::string name, std::function<void()> body) {
  auto shared = std::make_shared<Shared>();
  shared->name = std::move(name);
  shared->body = std::move(body);

  ThreadAttributes attributes;
  int status = ::pthread_attr_setstacksize(attributes.get(), usable_stack_size(worker_stack_size()));
  if (status != 0) return std::error_code(status, std::system_category());

  // pthread_create passes a single void*, so the thread's share of ownership travels in a heap
  // cell. The unique_ptr keeps that cell until the thread exists, which frees it when creation
  // fails.
  auto handoff = std::make_unique<std::shared_ptr<Shared>>(shared);
  pthread_t handle{};
  status = ::pthread_create(&handle, attributes.get(), &thread_main, handoff.get());
  if (status != 0) return std::error_code(status, std::system_category());
  (void)handoff.release();  // the thread owns it now
  return WorkerThread(handle, std::move(shared));
}

WorkerThread::WorkerThread(pthread_t handle, std::shared_ptr<Shared> shared) noexcept
    : handle_(handle), joinable_(true), shared_(std::move(shared)) {}

WorkerThread::WorkerThread(WorkerThread&& other) noexcept
    : handle_(other.handle_), joinable_(std::exchange(other.joinable_, false)),
      shared_(std::move(other.shared_)) {}

WorkerThread& WorkerThread::operator=(WorkerThread&& other) noexcept {
  if (this != &other) {
    // The thread held so far must be detached before its handle is overwritten, or nothing could
    // join or detach it later.
    release();
    handle_ = other.handle_;
    joinable_ = std::exchange(other.joinable_, false);
    shared_ = std::move(other.shared_);
  }
  return *this;
}

WorkerThread::~WorkerThread() { release(); }

void WorkerThread::release() noexcept {
  if (joinable_) ::pthread_detach(handle_);
  joinable_ = false;
}

bool WorkerThread::join() {
  // Covers a second join and a moved-from handle, whose shared_ is null; false here says nothing
  // about how the body ended.
  if (!joinable_) return false;
  joinable_ = false;
  ::pthread_join(handle_, nullptr);
  return shared_->ended_by_failure;
}

}  // namespace gild
