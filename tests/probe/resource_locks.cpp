// Resource locks: a suite whose cases share resources and serial marks, and
// find out for themselves when the runner starts them side by side. Each
// case that holds a resource makes a file named after it with O_EXCL, so a
// second holder finds it there and fails; each case makes a file for itself
// in a folder of running cases, where a serial case must find itself alone
// and every other case must find no serial one. The files work across the
// processes of process isolation as across threads.
//
// Environment:
//   RESOURCE_LOCKS_DIR   the folder for the files (empty, made by the test);
//                        unset, every detecting case fails
//   RESOURCE_LOCKS_FAIL  when set, db::fails fails (for fail-fast)
//   RESOURCE_LOCKS_HANG  when set, db::hangs blocks until it is ended (for
//                        time limits); it holds db but makes no files
//   RESOURCE_LOCKS_WORKERS the suite's own worker count (RunOptions)

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "gild/gild.hpp"

namespace {

namespace fs = std::filesystem;

// Long enough that cases started together overlap, short enough for many runs.
constexpr auto hold_time = std::chrono::milliseconds(10);

fs::path folder() {
  const char* dir = std::getenv("RESOURCE_LOCKS_DIR");
  if (dir == nullptr) throw std::runtime_error("RESOURCE_LOCKS_DIR is not set");
  return dir;
}

void make_exclusive(const fs::path& path, std::string_view what) {
  const int fd = ::open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0600);
  if (fd < 0 && errno == EEXIST) throw std::runtime_error(std::string(what) + " is held by another case");
  if (fd < 0) throw std::runtime_error("cannot create " + path.string());
  ::close(fd);
}

// The running cases other than `self`, and whether one of them is serial.
std::vector<std::string> others(const fs::path& running, const std::string& self) {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(running)) {
    const std::string name = entry.path().filename().string();
    if (name != self) names.push_back(name);
  }
  return names;
}

void check_company(const fs::path& running, const std::string& self, bool serial) {
  for (const std::string& other : others(running, self)) {
    if (serial) throw std::runtime_error("serial case ran beside " + other);
    if (other.starts_with("serial.")) throw std::runtime_error("ran beside serial case " + other);
  }
}

// One case's stay: announce, check, hold, check again, leave.
void stay(std::string_view name, bool serial, std::initializer_list<std::string_view> resources) {
  const fs::path base = folder();
  const fs::path running = base / "running";
  const fs::path held = base / "held";
  fs::create_directories(running);
  fs::create_directories(held);
  const std::string self = std::string(serial ? "serial." : "case.") + std::string(name);
  make_exclusive(running / self, self);
  for (std::string_view resource : resources)
    make_exclusive(held / resource, "resource " + std::string(resource));
  check_company(running, self, serial);
  std::this_thread::sleep_for(hold_time);
  check_company(running, self, serial);
  for (std::string_view resource : resources) fs::remove(held / resource);
  fs::remove(running / self);
}

}  // namespace

GILD_GROUP("db", gild::resources("db")) {
  GILD_TEST(a) { stay("db.a", false, {"db"}); }
  GILD_TEST(b) { stay("db.b", false, {"db"}); }
  GILD_TEST(c) { stay("db.c", false, {"db"}); }
  GILD_TEST(d) { stay("db.d", false, {"db"}); }
  GILD_TEST(fails) {
    stay("db.fails", false, {"db"});
    if (std::getenv("RESOURCE_LOCKS_FAIL") != nullptr) throw std::runtime_error("failed as asked");
  }
  GILD_TEST(hangs) {
    if (std::getenv("RESOURCE_LOCKS_HANG") == nullptr) return;
    // Blocks until the process ends: nothing ever writes to this pipe.
    int fds[2];
    if (::pipe(fds) != 0) throw std::runtime_error("no pipe");
    pollfd wait{fds[0], POLLIN, 0};
    (void)::poll(&wait, 1, -1);
  }
}

GILD_GROUP("port", gild::resources("port")) {
  GILD_TEST(a) { stay("port.a", false, {"port"}); }
  GILD_TEST(b) { stay("port.b", false, {"port"}); }
  GILD_TEST(c) { stay("port.c", false, {"port"}); }
}

GILD_TEST(db_and_port, gild::resources("db", "port")) { stay("db_and_port", false, {"db", "port"}); }

GILD_GROUP("serial", gild::serial) {
  GILD_TEST(first) { stay("first", true, {}); }
  GILD_TEST(second) { stay("second", true, {}); }
}

GILD_GROUP("free") {
  GILD_TEST(a) { stay("free.a", false, {}); }
  GILD_TEST(b) { stay("free.b", false, {}); }
  GILD_TEST(c) { stay("free.c", false, {}); }
  GILD_TEST(d) { stay("free.d", false, {}); }
  GILD_TEST(e) { stay("free.e", false, {}); }
  GILD_TEST(f) { stay("free.f", false, {}); }
}

// The suite's own default worker count, for the tests that the command line
// and the environment win over it.
int main(int argc, char** argv) {
  gild::RunOptions options;
  if (const char* workers = std::getenv("RESOURCE_LOCKS_WORKERS"))
    options.test_threads = std::stoull(workers);
  return gild::run_main(argc, argv, options);
}
