// Deaths: a suite whose cases check that code ends its process, each child
// ending one way (an exit status, a signal, a line on standard error), or
// not ending at all: it returns, throws, or never ends. Beside them, cases
// marked isolated, which run in a process of their own while the others run
// on threads. Each runs on threads (the default) and with
// GILD_ISOLATION=process.
//
// Environment: DEATHS_PID_FILE names a file where the child of
// child_hangs writes its process number and its parent's before it hangs,
// and where isolated_crash, isolated_passes and on_a_thread write theirs.

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <stdexcept>
#include <thread>

#include "gild/gild.hpp"

// The children end their process without freeing what the runtime holds.
// NOLINTNEXTLINE(bugprone-reserved-identifier)
extern "C" const char* __lsan_default_options() { return "detect_leaks=0"; }

namespace {

// The process's number and its parent's.
void write_pid() {
  if (const char* path = std::getenv("DEATHS_PID_FILE")) {
    std::ofstream(path) << ::getpid() << ' ' << ::getppid() << '\n';
  }
}

}  // namespace

GILD_TEST(exits_as_asked) {
  gild::check_exits([] { std::exit(3); }, 3);
}

GILD_TEST(exits_with_another_status) {
  gild::check_exits([] { std::exit(1); }, 3);
}

GILD_TEST(killed_as_asked) {
  gild::check_killed_by([] { std::abort(); }, SIGABRT);
}

GILD_TEST(killed_by_another_signal) {
  gild::check_killed_by([] { ::raise(SIGSEGV); }, SIGABRT);
}

GILD_TEST(exits_where_a_signal_was_asked) {
  gild::check_killed_by([] { ::_exit(0); }, SIGABRT);
}

GILD_TEST(stderr_matches) {
  gild::check_exits(
      [] {
        std::fputs("cannot open settings.toml\n", stderr);
        std::exit(2);
      },
      2, "cannot open [a-z]+\\.toml");
}

GILD_TEST(stderr_does_not_match) {
  gild::check_killed_by(
      [] {
        std::cerr << "out of memory\n";
        std::abort();
      },
      SIGABRT, "no such file");
}

GILD_TEST(child_returns) {
  gild::check_exits([] { std::cout << "the child says hello\n"; }, 0);
}

GILD_TEST(child_throws) {
  gild::check_exits([] { throw std::runtime_error("boom"); }, 0);
}

// Both failures are recorded and the case goes on past them.
GILD_TEST(non_fatal_forms) {
  gild::expect_exits([] { std::exit(1); }, 2);
  gild::expect_killed_by([] { std::exit(0); }, SIGABRT, "x");
  std::cout << "went on past both\n";
}

// The second check is the one that fails: the suite started again for it
// must pass over the first.
GILD_TEST(second_check_fails) {
  std::cout << "before the checks\n";
  gild::check_exits([] { std::exit(3); }, 3);
  gild::check_exits([] { std::exit(4); }, 5);
}

GILD_TEST(child_hangs) {
  gild::check_exits(
      [] {
        write_pid();
        std::this_thread::sleep_for(std::chrono::hours(1));
      },
      0);
}

GILD_TEST(isolated_crash, gild::isolated) {
  write_pid();
  std::cout << "about to crash\n";
  std::abort();
}

GILD_TEST(on_a_thread) { write_pid(); }

GILD_TEST(isolated_passes, gild::isolated) {
  write_pid();
  std::cout << "in a process of its own\n";
}

int main(int argc, char** argv) { return gild::run_main(argc, argv); }
