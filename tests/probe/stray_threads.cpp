// Stray threads: a suite whose cases fail checks on threads they start
// themselves (plain std::thread, without gild::in_this_case), and fail very
// many times, so that the black-box tests can show that such failures are
// the case's and never pass a run.
//
// Environment:
//   STRAY_THREADS_LATE      set: fails_after_its_end leaves a thread behind
//                           that fails once the case's own thread has gone,
//                           and waits_for_the_late_failure waits (up to a
//                           minute) until it has
//   STRAY_THREADS_BEFORE_RUN `static`: a check fails in a static
//                           initialiser; `main`: in main, before the run
//   STRAY_THREADS_FAILURES  how many times fails_many_times fails (0 when
//                           unset)

#include <pthread.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <string_view>
#include <thread>

#include "gild/gild.hpp"

// No leak check: the late thread may still be waiting when the process ends.
// NOLINTNEXTLINE(bugprone-reserved-identifier)
extern "C" const char* __lsan_default_options() { return "detect_leaks=0"; }

namespace {

bool before_run_is(std::string_view where) {
  const char* value = std::getenv("STRAY_THREADS_BEFORE_RUN");
  return value != nullptr && value == where;
}

// Runs before main, on the main thread, before any case exists.
const bool g_checked_at_start = [] {
  if (before_run_is("static")) gild::expect_eq(2 + 2, 5, "in a static initialiser");
  return true;
}();

GILD_TEST(passes) {}

GILD_TEST(expects_on_a_plain_thread) {
  std::thread worker([] { gild::expect_eq(1, 2, "on a plain thread"); });
  worker.join();
}

GILD_TEST(checks_on_a_plain_thread) {
  std::thread worker([] {
    gild::check_eq(3, 4, "fatal on a plain thread");
    gild::expect(false, "never reached after the fatal check");
  });
  worker.join();
  gild::expect(false, "after the join");
}

GILD_TEST(throws_on_a_plain_thread) {
  std::thread worker([] { throw std::runtime_error("thrown on a plain thread"); });
  worker.join();
}

GILD_TEST(expects_on_a_grandchild_thread) {
  std::thread child([] {
    std::thread grandchild([] {
      gild::expect_eq(5, 6, "on a grandchild thread");
      gild::check_eq(7, 8, "fatal on a grandchild thread");
    });
    grandchild.join();
  });
  child.join();
}

void* expects_in_a_start_routine(void*) {
  gild::expect(false, "on a thread from pthread_create");
  return nullptr;
}

GILD_TEST(expects_on_a_pthread) {
  pthread_t thread{};
  gild::check_eq(::pthread_create(&thread, nullptr, &expects_in_a_start_routine, nullptr), 0);
  gild::check_eq(::pthread_join(thread, nullptr), 0);
}

// Cancellation and pthread_exit unwind the thread through whatever runs it:
// that is no failure.
int g_exit_value = 0;

GILD_TEST(exits_a_plain_thread) {
  void* returned = nullptr;
  std::thread worker([&returned] {
    pthread_t inner{};
    (void)::pthread_create(
        &inner, nullptr, [](void*) -> void* { ::pthread_exit(&g_exit_value); }, nullptr);
    (void)::pthread_join(inner, &returned);
  });
  worker.join();
  gild::check(returned == &g_exit_value, "pthread_exit's value did not reach pthread_join");
}

// Work handed to a thread through gild::in_this_case, the older way.
GILD_TEST(expects_in_this_case) {
  std::thread worker(gild::in_this_case([] { gild::expect_eq(9, 10, "lent to a thread"); }));
  worker.join();
}

struct LateFailure {
  std::mutex mutex;
  std::condition_variable changed;
  bool case_thread_gone = false;
  bool failed = false;
};
LateFailure g_late;

// Tells the late thread that the case's own thread is ending: by then the
// case's result has gone to the runner. The thread then waits (up to a
// minute) until the late failure has come, so that a case's own process in
// process isolation, which ends once this thread has, is still there for it.
struct TellsWhenThreadEnds {
  TellsWhenThreadEnds() = default;
  TellsWhenThreadEnds(const TellsWhenThreadEnds&) = delete;
  TellsWhenThreadEnds& operator=(const TellsWhenThreadEnds&) = delete;
  ~TellsWhenThreadEnds() {
    std::unique_lock lock(g_late.mutex);
    g_late.case_thread_gone = true;
    g_late.changed.notify_all();
    (void)g_late.changed.wait_for(lock, std::chrono::minutes(1), [] { return g_late.failed; });
  }
};

GILD_TEST(fails_after_its_end) {
  if (std::getenv("STRAY_THREADS_LATE") == nullptr) return;
  thread_local TellsWhenThreadEnds tells_when_gone;
  (void)&tells_when_gone;
  std::thread([] {
    std::unique_lock lock(g_late.mutex);
    g_late.changed.wait_for(lock, std::chrono::minutes(1), [] { return g_late.case_thread_gone; });
    lock.unlock();
    gild::expect_eq(11, 12, "after the case ended");
    lock.lock();
    g_late.failed = true;
    g_late.changed.notify_all();
  }).detach();
}

GILD_TEST(waits_for_the_late_failure) {
  if (std::getenv("STRAY_THREADS_LATE") == nullptr) return;
  std::unique_lock lock(g_late.mutex);
  gild::check(g_late.changed.wait_for(lock, std::chrono::minutes(1), [] { return g_late.failed; }),
              "the late failure did not come");
}

GILD_TEST(fails_many_times) {
  const char* count = std::getenv("STRAY_THREADS_FAILURES");
  const long failures = count != nullptr ? std::atol(count) : 0;
  for (long i = 0; i < failures; ++i) gild::expect_eq(i, -1);
}

constexpr auto stray_threads_table = gild::table(
    checks_on_a_plain_thread, exits_a_plain_thread, expects_in_this_case, expects_on_a_grandchild_thread,
    expects_on_a_plain_thread, expects_on_a_pthread, fails_after_its_end, fails_many_times, passes,
    throws_on_a_plain_thread, waits_for_the_late_failure);

}  // namespace

int main(int argc, char** argv) {
  if (before_run_is("main")) gild::expect(false, "in main, before the run");
  return gild::run_main(argc, argv, {.table = stray_threads_table});
}
