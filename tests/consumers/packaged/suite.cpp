// A suite built against an installed gild, through its CMake package or its
// pkg-config module alone: cases registered by static initialisers in this
// executable, a failure on a thread a case starts (gild's pthread_create must
// stand before the C library's, a shared libgild too), and the support tier.
#include <string>
#include <thread>

#include "gild/gild.hpp"
#include "gild/support/process.hpp"

GILD_TEST(passes) { gild::check_eq(2 + 2, 4); }

GILD_TEST(fails) { gild::check_eq(2 + 2, 5); }

GILD_TEST(fails_on_its_thread) {
  std::thread worker([] { gild::expect_eq(3, 4, "on the case's own thread"); });
  worker.join();
}

GILD_TEST(runs_a_shell) {
  const gild::support::Command shell{
      .program = "/bin/sh", .search_path = false, .args = {"-c", "echo $((2 + 2))"}, .env = {}};
  const gild::support::ToolOutput output = gild::support::run_captured(shell, "cannot start /bin/sh");
  gild::check_eq(std::string(output.stdout_bytes.begin(), output.stdout_bytes.end()), std::string("4\n"));
}

int main(int argc, char** argv) { return gild::run_main(argc, argv); }
