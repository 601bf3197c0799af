// Crashers: a suite whose cases end their process in every way a case can
// -- a fatal signal, abort(), _exit(0) -- or never end, beside cases that
// pass, fail and measure, for the black-box tests of process isolation and
// hard time limits. The suite makes process isolation its default;
// GILD_ISOLATION=thread overrides that, and a whole run then stops at the
// first case that ends the process.
//
// Environment: CRASHERS_PID_FILE names a file where hangs writes the number
// of the process it runs in before it hangs.

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <thread>

#include "gild/gild.hpp"

// The crashing cases end their process without freeing what the runtime holds.
// NOLINTNEXTLINE(bugprone-reserved-identifier)
extern "C" const char* __lsan_default_options() { return "detect_leaks=0"; }

GILD_TEST(aborts) {
  std::cout << "about to abort\n";
  std::abort();
}

GILD_TEST(crashes_with_segv) {
  std::cout << "about to crash\n";
  ::raise(SIGSEGV);
}

GILD_TEST(exits_zero_early) {
  std::cout << "about to leave\n";
  std::fflush(stdout);
  ::_exit(0);
}

GILD_TEST(fails_a_check) {
  std::cout << "checking\n";
  gild::check_eq(1 + 1, 3);
}

GILD_TEST(hangs) {
  if (const char* path = std::getenv("CRASHERS_PID_FILE")) {
    std::ofstream(path) << ::getpid() << '\n';
  }
  std::cout << "about to hang\n";
  std::this_thread::sleep_for(std::chrono::hours(1));
}

GILD_TEST(passes) { std::cout << "passing\n"; }

// Straight to the descriptors, past the streams that thread mode captures.
GILD_TEST(passes_writing_to_descriptors) {
  std::printf("printf to standard output\n");
  std::fflush(stdout);
  constexpr char text[] = "write to standard error\n";
  (void)::write(STDERR_FILENO, text, sizeof text - 1);
}

GILD_BENCH(measures) {
  int sum = 0;
  bencher.iter([&sum] { return sum += 1; });
}

int main(int argc, char** argv) {
  return gild::run_main(argc, argv, gild::RunOptions{gild::Isolation::Process});
}
