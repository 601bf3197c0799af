// Forked cases: a suite in process isolation whose cases tell how their
// process came to be, for the tests of the fork server and of its fallback
// to a spawn (tests/probe/static_thread.cpp, linked in, starts a thread
// before main when FORKED_CASES_STATIC_THREAD is set).
//
// Environment: FORKED_CASES_PARENT_FILE names a file where tells_its_parents
// writes the pid of its process's parent and of that one's parent, each on
// a line.

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>

#include "gild/gild.hpp"
#include "gild/start_environment.hpp"

namespace {

// The parent of `pid`, from the fourth field of its stat line.
std::string parent_of(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  std::string rest = line.substr(line.rfind(')') + 2);
  rest = rest.substr(rest.find(' ') + 1);
  return rest.substr(0, rest.find(' '));
}

}  // namespace

GILD_TEST(tells_its_parents) {
  if (const char* path = std::getenv("FORKED_CASES_PARENT_FILE")) {
    std::ofstream(path) << ::getppid() << '\n' << parent_of(::getppid()) << '\n';
  }
  std::cout << "told\n";
}

// Its own temporary directory, in the environment and in the start
// environment alike.
GILD_TEST(has_its_own_temporary_directory) {
  const char* own = std::getenv("TMPDIR");
  gild::check(own != nullptr, "TMPDIR is set");
  const std::string directory(own);
  gild::check(directory.find("/gild-case-") != std::string::npos, "TMPDIR is the case's: " + directory);
  gild::check_eq(gild::detail::start_environment_value("TMPDIR").value_or(""), directory);
  std::cout << "in its own directory\n";
}

GILD_TEST(fails_a_check) {
  std::cout << "failing\n";
  gild::check_eq(2 * 2, 5);
}

int main(int argc, char** argv) {
  return gild::run_main(argc, argv, gild::RunOptions{gild::Isolation::Process});
}
