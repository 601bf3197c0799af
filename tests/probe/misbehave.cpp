// Misbehave: a suite whose cases do what a case should not -- end their
// thread without returning, call exit() or quick_exit(), print past the
// capture, leave something outside the process for a clean-up -- so the
// runner's black-box tests can show that a run survives them. Run one or a
// few cases by name; a whole run stops at the first case that ends the
// process.
//
// Environment: MISBEHAVE_MARKER names a file that cleanup_then_wait's
// clean-up removes. While it is set, cleanup_then_wait registers that
// clean-up, writes "clean-up registered" to standard error and waits until
// the process ends; a_passes, b_fails and c_exits_zero first wait (up to a
// minute) until that clean-up is registered, so that it is in place when
// they end the run.
//
// Unlike the probe, main passes no arguments on: the runner reads them from
// /proc/self/cmdline.

#include <pthread.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>

#include "gild/gild.hpp"

// No leak check for this suite: its cases leave the runtime's own leaks (a
// thrown object whose destructor threw is never freed) and end processes
// whose other threads' memory a check cannot see (a child forked by a case).
extern "C" const char* __lsan_default_options() { return "detect_leaks=0"; }  // NOLINT(bugprone-reserved-identifier)

namespace {

const char* marker_path() { return std::getenv("MISBEHAVE_MARKER"); }

// cleanup_then_wait tells the others that its clean-up is in place.
struct CleanupState {
  std::mutex mutex;
  std::condition_variable changed;
  bool registered = false;
};
CleanupState g_cleanup;

void wait_for_cleanup_case() {
  if (marker_path() == nullptr) return;
  std::unique_lock lock(g_cleanup.mutex);
  if (!g_cleanup.changed.wait_for(lock, std::chrono::minutes(1), [] { return g_cleanup.registered; })) {
    gild::fail("cleanup_then_wait did not register its clean-up");
  }
}

void a_passes() {
  std::cout << "a_passes prints\n";
  wait_for_cleanup_case();
}

void b_fails() {
  std::cout << "b_fails prints\n";
  wait_for_cleanup_case();
  gild::fail("fails on purpose");
}

void c_exits_zero() {
  std::cout << "c_exits_zero prints\n";
  wait_for_cleanup_case();
  std::exit(0);
}

void cleanup_then_wait() {
  const char* marker = marker_path();
  if (marker == nullptr) return;
  const std::string path(marker);
  const gild::CleanupRegistration registration = gild::register_cleanup([path] { ::unlink(path.c_str()); });
  constexpr std::string_view ready = "clean-up registered\n";
  // Straight to the descriptor, and before the others go on (one of them may
  // end the process): the test reads it while the case runs.
  (void)!::write(STDERR_FILENO, ready.data(), ready.size());
  {
    const std::lock_guard lock(g_cleanup.mutex);
    g_cleanup.registered = true;
  }
  g_cleanup.changed.notify_all();
  std::mutex never_signalled;
  std::unique_lock lock(never_signalled);
  std::condition_variable().wait(lock, [] { return false; });
}

void exit_from_thread() {
  std::cout << "exit_from_thread prints\n";
  std::thread([] { std::exit(3); }).join();
}

// The child inherits the runner's exit handlers; it must still end as asked.
void fork_child_exits() {
  const pid_t child = ::fork();
  if (child < 0) gild::fail("fork failed");
  if (child == 0) std::exit(7);
  int status = 0;
  gild::check_eq(::waitpid(child, &status, 0), child, "waitpid");
  gild::check(WIFEXITED(status), "the child did not exit");
  gild::check_eq(WEXITSTATUS(status), 7, "the child's exit status");
}

// Blocks until the test writes a byte to standard input (or closes it).
void passes_when_released() {
  char byte = 0;
  (void)!::read(STDIN_FILENO, &byte, 1);
}

void print_cout() { std::cout << "cout line\n"; }

void print_from_thread() {
  std::thread([] { std::cout << "thread line\n"; }).join();
}

void print_printf() { std::printf("printf line\n"); }

void quick_exit_zero() {
  std::cout << "quick_exit_zero prints\n";
  std::quick_exit(0);
}

void thread_exit() {
  std::cout << "thread_exit prints\n";
  ::pthread_exit(nullptr);
}

struct ThrowsWhenDestroyed {
  ThrowsWhenDestroyed() = default;
  ThrowsWhenDestroyed(const ThrowsWhenDestroyed&) = default;
  ~ThrowsWhenDestroyed() noexcept(false) { throw std::runtime_error("thrown by a destructor"); }  // NOLINT(bugprone-exception-escape)
};

void throw_throwing_destructor() {
  std::cout << "throw_throwing_destructor prints\n";
  throw ThrowsWhenDestroyed{};
}

// Last in the table: shows that the run goes on after the others.
void z_passes() { std::cout << "z_passes prints\n"; }

constexpr gild::TestEntry row(std::string_view name, std::uint64_t line, gild::EntryFunction run) {
  // Each row's name starts at column 10 of its line in the table below.
  return {.name = name,
          .source_path = "tests/probe/misbehave.cpp",
          .start_line = line,
          .start_col = 10,
          .end_line = line,
          .end_col = 10 + name.size(),
          .run = run};
}

// In byte order of the names.
constexpr gild::TestEntry misbehave_table[] = {
    row("a_passes", __LINE__, gild::test<a_passes>()),
    row("b_fails", __LINE__, gild::test<b_fails>()),
    row("c_exits_zero", __LINE__, gild::test<c_exits_zero>()),
    row("cleanup_then_wait", __LINE__, gild::test<cleanup_then_wait>()),
    row("exit_from_thread", __LINE__, gild::test<exit_from_thread>()),
    row("fork_child_exits", __LINE__, gild::test<fork_child_exits>()),
    row("passes_when_released", __LINE__, gild::test<passes_when_released>()),
    row("print_cout", __LINE__, gild::test<print_cout>()),
    row("print_from_thread", __LINE__, gild::test<print_from_thread>()),
    row("print_printf", __LINE__, gild::test<print_printf>()),
    row("quick_exit_zero", __LINE__, gild::test<quick_exit_zero>()),
    row("thread_exit", __LINE__, gild::test<thread_exit>()),
    row("throw_throwing_destructor", __LINE__, gild::test<throw_throwing_destructor>()),
    row("z_passes", __LINE__, gild::test<z_passes>()),
};

}  // namespace

// The form that reads /proc/self/cmdline given a table, replaced by
// run_main_from_cmdline and kept for one release: this suite checks that it
// still behaves as it did, its error line included.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
int main() { return gild::run_main(misbehave_table); }
#pragma GCC diagnostic pop
