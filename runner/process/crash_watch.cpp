#include "process/crash_watch.hpp"

#include <linux/futex.h>
#include <semaphore.h>
#include <signal.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <utility>

#include "process/thread_create.hpp"

namespace gild {
namespace {

// No file descriptors: a case may close every one above 2, and a process it
// forks and leaves running would hold copies. A semaphore wakes the watcher
// (sem_post is async-signal-safe); the handler waits for the answer on a
// futex, a bare system call.
sem_t g_request;
std::atomic<bool> g_stop{false};
std::atomic<bool> g_armed{false};
// A process forked by a case inherits the armed watch, but its crash is its
// own: only the process that armed it hands crashes over.
std::atomic<pid_t> g_armed_by{0};
std::atomic<const CrashNotice*> g_notice{nullptr};

enum Answer : int { waiting = 0, report_made = 1, report_not_made = 2 };
// Read and written through std::atomic_ref; its address is the futex word.
alignas(int) int g_answer = waiting;

std::atomic_ref<int> answer() noexcept { return std::atomic_ref<int>(g_answer); }

void wake_the_handler() noexcept {
  (void)::syscall(SYS_futex, &g_answer, FUTEX_WAKE_PRIVATE, INT_MAX, nullptr, nullptr, 0);
}

// Sleeps while the answer is still `waiting`, at most until `deadline`.
// False once the deadline has passed.
bool wait_for_answer(const timespec& deadline) noexcept {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  timespec left{deadline.tv_sec - now.tv_sec, deadline.tv_nsec - now.tv_nsec};
  if (left.tv_nsec < 0) {
    left.tv_nsec += 1000000000L;
    --left.tv_sec;
  }
  if (left.tv_sec < 0) return false;
  (void)::syscall(SYS_futex, &g_answer, FUTEX_WAIT_PRIVATE, waiting, &left, nullptr, 0);
  return true;
}

}  // namespace

CrashWatch::CrashWatch(CrashReport report) : report_(std::move(report)) {
  if (g_armed.load()) return;
  if (::sem_init(&g_request, 0, 0) != 0) return;
  g_stop.store(false);

  pthread_attr_t attributes;
  if (::pthread_attr_init(&attributes) != 0) {
    ::sem_destroy(&g_request);
    return;
  }
  ::pthread_attr_setstacksize(&attributes, std::size_t{256} * 1024);
  // Signals sent to the process are the run's business, never the watcher's.
  sigset_t all;
  sigset_t previous;
  sigfillset(&all);
  ::pthread_sigmask(SIG_SETMASK, &all, &previous);
  started_ = create_thread_directly(&thread_, &attributes, &CrashWatch::watch, this) == 0;
  ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  ::pthread_attr_destroy(&attributes);
  if (!started_) {
    ::sem_destroy(&g_request);
    return;
  }
  g_armed_by.store(::getpid());
  g_armed.store(true);
}

CrashWatch::~CrashWatch() {
  if (!started_) return;
  g_armed.store(false);
  g_armed_by.store(0);
  g_stop.store(true);
  ::sem_post(&g_request);
  (void)::pthread_join(thread_, nullptr);
  ::sem_destroy(&g_request);
}

void* CrashWatch::watch(void* self) {
  CrashWatch& watch = *static_cast<CrashWatch*>(self);
  for (;;) {
    while (::sem_wait(&g_request) != 0 && errno == EINTR) {
    }
    if (g_stop.load()) return nullptr;
    const CrashNotice* notice = g_notice.load();
    bool made = false;
    if (notice != nullptr) {
      try {
        made = watch.report_(*notice);
      } catch (...) {
        // The crash's own report, from its handler, is all there will be.
      }
    }
    answer().store(made ? report_made : report_not_made);
    wake_the_handler();
  }
}

bool crash_watch_armed() noexcept { return g_armed.load() && g_armed_by.load() == ::getpid(); }

bool hand_crash_to_watch(const CrashNotice& notice) noexcept {
  if (!crash_watch_armed()) return false;
  answer().store(waiting);
  g_notice.store(&notice);
  if (::sem_post(&g_request) != 0) return false;

  timespec deadline{};
  ::clock_gettime(CLOCK_MONOTONIC, &deadline);
  deadline.tv_sec += static_cast<time_t>(crash_report_time_limit.count());
  while (answer().load() == waiting) {
    if (!wait_for_answer(deadline)) return false;
  }
  return answer().load() == report_made;
}

}  // namespace gild
