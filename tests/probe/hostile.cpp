// Hostile: a suite whose cases try to fool, stall or outlive the runner --
// fork and leave the case's function in the child, register clean-ups that
// exit, abort, fault or block, change the environment while others fail,
// change the working directory -- so that the black-box tests can show that
// no run passes falsely, hangs, or loses what it must keep.
//
// Environment:
//   HOSTILE_MARKER   a file that the older of cleanups_then_wait's two
//                    clean-ups removes
//   HOSTILE_CLEANUP  what the newer one does: exit, quick_exit, abort, segv,
//                    block (for ever), or nothing when unset
//   HOSTILE_BLOCKING_FD a descriptor to which the blocking clean-up writes
//                    one byte as it starts to block
//   HOSTILE_CHDIR    the directory changes_directory moves into
//   HOSTILE_MEGABYTES how much prints_megabytes prints
// cleanups_then_wait writes "clean-ups registered" to standard error once
// both are in place and waits until the process ends; the cases that end
// the process wait (up to a minute) for that first when HOSTILE_MARKER is set.

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>

#include "gild/gild.hpp"

// No leak check: cases end processes whose other threads' memory a check
// cannot see.
// NOLINTNEXTLINE(bugprone-reserved-identifier)
extern "C" const char* __lsan_default_options() { return "detect_leaks=0"; }

namespace {

const pid_t g_main_process = ::getpid();

void say(std::string_view text) { (void)!::write(STDERR_FILENO, text.data(), text.size()); }

bool is_runner_variable(std::string_view name) {
  return name.starts_with("GILD_") || name.starts_with("TEST_") || name == "XML_OUTPUT_FILE" ||
         name == "TESTBRIDGE_TEST_ONLY" || name == "TERM";
}

}  // namespace

// The C library's getenv, watched: the runner must read its variables once,
// on the main thread, and never on a case's thread, where a case may be
// changing the environment at the same moment. A read of one of them on any
// other thread is reported on standard error.
extern "C" char* getenv(
    const char* name) noexcept {  // NOLINT(readability-inconsistent-declaration-parameter-name)
  const std::size_t length = std::strlen(name);
  char* value = nullptr;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    if (std::strncmp(*entry, name, length) == 0 && (*entry)[length] == '=') {
      value = *entry + length + 1;
      break;
    }
  }
  if (::gettid() != ::getpid() && is_runner_variable(name)) {
    say("getenv(");
    say(name);
    say(") on a thread that is not the main thread\n");
  }
  return value;
}

namespace {

// Shows whether a forked child ran the program's static destructors.
struct TellsWhenDestroyedInAChild {
  TellsWhenDestroyedInAChild() = default;
  TellsWhenDestroyedInAChild(const TellsWhenDestroyedInAChild&) = delete;
  TellsWhenDestroyedInAChild& operator=(const TellsWhenDestroyedInAChild&) = delete;
  ~TellsWhenDestroyedInAChild() {
    if (::getpid() != g_main_process) say("a forked child ran static destructors\n");
  }
};
const TellsWhenDestroyedInAChild g_destroyed_in_child;

struct Registered {
  std::mutex mutex;
  std::condition_variable changed;
  bool done = false;
};
Registered g_registered;

void wait_for_cleanups() {
  if (std::getenv("HOSTILE_MARKER") == nullptr) return;
  std::unique_lock lock(g_registered.mutex);
  if (!g_registered.changed.wait_for(lock, std::chrono::minutes(1), [] { return g_registered.done; })) {
    gild::fail("cleanups_then_wait did not register its clean-ups");
  }
}

[[noreturn]] void wait_for_ever() {
  for (;;) ::pause();
}

// Read before the clean-up runs: by then the process is ending.
int blocking_fd() {
  const char* fd = std::getenv("HOSTILE_BLOCKING_FD");
  return fd != nullptr ? std::atoi(fd) : -1;
}

void hostile_cleanup(const std::string& what, int tell_blocking) {
  if (what == "exit") std::exit(0);
  if (what == "quick_exit") std::quick_exit(0);
  if (what == "abort") std::abort();
  if (what == "segv") std::raise(SIGSEGV);
  if (what == "block") {
    if (tell_blocking >= 0) (void)!::write(tell_blocking, "b", 1);
    wait_for_ever();
  }
}

// A case that forks, lets `child` run in the child, and passes only when the
// child ended with status 0. The case registers a clean-up first, which the
// child must not run either.
template <class Child>
void fork_and_check(Child child) {
  const gild::CleanupRegistration never_in_the_child =
      gild::register_cleanup([] { say("a clean-up ran in the forked child\n"); });
  const pid_t pid = ::fork();
  gild::check(pid >= 0, "fork failed");
  if (pid == 0) child();
  int status = 0;
  gild::check_eq(::waitpid(pid, &status, 0), pid, "waitpid");
  gild::check(WIFEXITED(status), "the child did not exit");
  gild::check_eq(WEXITSTATUS(status), 0, "the child's exit status");
}

GILD_TEST(changes_directory) {
  const char* directory = std::getenv("HOSTILE_CHDIR");
  gild::check(directory != nullptr && ::chdir(directory) == 0, "cannot change into HOSTILE_CHDIR");
}

GILD_TEST(cleanups_then_wait) {
  const char* marker = std::getenv("HOSTILE_MARKER");
  if (marker == nullptr) return;
  const char* hostile = std::getenv("HOSTILE_CLEANUP");
  const gild::CleanupRegistration older =
      gild::register_cleanup([path = std::string(marker)] { ::unlink(path.c_str()); });
  const gild::CleanupRegistration newer =
      gild::register_cleanup([what = std::string(hostile != nullptr ? hostile : ""),
                              tell_blocking = blocking_fd()] { hostile_cleanup(what, tell_blocking); });
  say("clean-ups registered\n");
  {
    const std::lock_guard lock(g_registered.mutex);
    g_registered.done = true;
  }
  g_registered.changed.notify_all();
  wait_for_ever();
}

GILD_TEST(exits_from_a_thread) {
  wait_for_cleanups();
  std::thread([] { std::exit(3); }).join();
}

GILD_TEST(exits_zero) {
  wait_for_cleanups();
  std::exit(0);
}

GILD_TEST(fails) {
  wait_for_cleanups();
  gild::fail("fails on purpose");
}

GILD_TEST(fork_child_exits_zero) {
  fork_and_check([] { ::_exit(0); });
}

GILD_TEST(fork_child_fails_check) {
  fork_and_check([] { gild::check_eq(1 + 1, 3, "checked in the child"); });
}

GILD_TEST(fork_child_returns) {
  fork_and_check([] {});
}

GILD_TEST(fork_child_throws) {
  fork_and_check([] { throw std::runtime_error("thrown in the child"); });
}

GILD_TEST(prints_megabytes) {
  const char* megabytes = std::getenv("HOSTILE_MEGABYTES");
  const std::string line(1023, 'x');
  for (long i = 0; i < (megabytes != nullptr ? std::atol(megabytes) : 0) * 1024; ++i)
    std::cout << line << '\n';
}

GILD_TEST(quick_exits_zero) {
  wait_for_cleanups();
  std::quick_exit(0);
}

// Set while setenv_storm changes the environment.
std::atomic<bool> g_storming{false};

// Empties the environment and fills it again, over and over for a while:
// each round frees the array that a reader of the environment may be
// walking at that moment.
GILD_TEST(setenv_storm) {
  g_storming = true;
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
  while (std::chrono::steady_clock::now() < end) {
    ::clearenv();
    for (int i = 0; i < 16; ++i) ::setenv(("HOSTILE_STORM_" + std::to_string(i)).c_str(), "x", 1);
  }
  g_storming = false;
}

// Cases that fail while setenv_storm runs (they wait a little for it to
// start): reporting a failure must read nothing from the environment.
void fails_during_the_storm() {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (!g_storming && std::chrono::steady_clock::now() < give_up) std::this_thread::yield();
  gild::fail("failed during the storm");
}
GILD_TEST(storm_failure_1) { fails_during_the_storm(); }
GILD_TEST(storm_failure_2) { fails_during_the_storm(); }
GILD_TEST(storm_failure_3) { fails_during_the_storm(); }
GILD_TEST(storm_failure_4) { fails_during_the_storm(); }
GILD_TEST(storm_failure_5) { fails_during_the_storm(); }
GILD_TEST(storm_failure_6) { fails_during_the_storm(); }
GILD_TEST(storm_failure_7) { fails_during_the_storm(); }
GILD_TEST(storm_failure_8) { fails_during_the_storm(); }

constexpr auto hostile_table = gild::table(
    changes_directory, cleanups_then_wait, exits_from_a_thread, exits_zero, fails, fork_child_exits_zero,
    fork_child_fails_check, fork_child_returns, fork_child_throws, prints_megabytes, quick_exits_zero,
    setenv_storm, storm_failure_1, storm_failure_2, storm_failure_3, storm_failure_4, storm_failure_5,
    storm_failure_6, storm_failure_7, storm_failure_8);

}  // namespace

int main(int argc, char** argv) { return gild::run_main(argc, argv, {.table = hostile_table}); }
