// Leftovers: a suite whose cases fork without exec, leave processes running,
// change their process group or close every descriptor above the standard
// three, so that the black-box tests can show that the runner waits on
// nothing it did not start for itself and that a case's process leaves
// nothing behind.
//
// Environment:
//   LEFTOVERS_PID_FILE   each process a case leaves (and dodges_its_group's
//                        own) appends its number here, one a line, before
//                        the case goes on
//   LEFTOVERS_ESCAPE     how leaves_a_process's process stays: group (in the
//                        case's process group, the default), session (a
//                        session of its own), orphan (its parent ends
//                        first), tree (a process in the group that starts
//                        another in a session of its own)
//   LEFTOVERS_END        how leaves_a_process and leaves_files end: pass (the
//                        default), fail, abort, hang, exit (exit(0)),
//                        _exit (_exit(0))
//   LEFTOVERS_IGNORE_TERM set: dodges_its_group ignores SIGTERM
//   LEFTOVERS_RENDEZVOUS a directory where fixed_name_a and fixed_name_b wait
//                        for each other while both hold their file
//   LEFTOVERS_OUTSIDE    a directory that leaves_files links to from its
//                        temporary directory
//   LEFTOVERS_REPORT     leaves_files writes the temporary directory it was
//                        given and its sandbox home here, a line each
//   LEFTOVERS_CLOSE      how closes_descriptors closes every descriptor above
//                        2: close_range (the default), closefrom, each
// blocks_its_record puts a directory where its process would write its
// record (beside its TMPDIR, as the runner names it).
// The processes left behind ignore SIGTERM (but forks_and_sleeps's) and name
// themselves (prctl) stray-child, stray-parent or sleeping-child.

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <string_view>
#include <thread>

#include "gild/gild.hpp"
#include "gild/support/sandbox.hpp"

// The cases that crash end their process without freeing what the runtime holds.
// NOLINTNEXTLINE(bugprone-reserved-identifier)
extern "C" const char* __lsan_default_options() { return "detect_leaks=0"; }

namespace {

std::string_view variable(const char* name, std::string_view otherwise = {}) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::string_view(value) : otherwise;
}

[[noreturn]] void block_for_ever() {
  for (;;) ::pause();
}

// What a forked process may call: no allocation, no lock (a sanitizer's
// allocator may be held by another thread at the fork).
void append_own_pid(const char* path) {
  if (path == nullptr) return;
  char text[24];
  char* end = text + sizeof text;
  char* at = end;
  *--at = '\n';
  for (long pid = ::getpid(); pid > 0; pid /= 10) *--at = static_cast<char>('0' + pid % 10);
  const int fd = ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return;
  (void)!::write(fd, at, static_cast<std::size_t>(end - at));
  ::close(fd);
}

// Names the calling process, ignores SIGTERM unless `keep_term`, appends its
// number to the pid file, tells its case through `ready`, and stays.
[[noreturn]] void stay(const char* name, const char* pid_file, int ready, bool keep_term) {
  (void)::prctl(PR_SET_NAME, name, 0, 0, 0);
  if (!keep_term) ::signal(SIGTERM, SIG_IGN);
  append_own_pid(pid_file);
  (void)!::write(ready, "r", 1);
  block_for_ever();
}

// Forks the processes LEFTOVERS_ESCAPE asks for and returns once each has
// written its number.
void start_leftover(std::string_view escape) {
  const char* pid_file = std::getenv("LEFTOVERS_PID_FILE");
  int ready[2];
  gild::check(::pipe2(ready, O_CLOEXEC) == 0, "pipe2");
  const pid_t pid = ::fork();
  gild::check(pid >= 0, "fork");
  if (pid == 0) {
    ::close(ready[0]);
    if (escape == "session") (void)::setsid();
    if (escape == "orphan") {
      if (::fork() != 0) ::_exit(0);
    }
    if (escape == "tree") {
      (void)::prctl(PR_SET_NAME, "stray-parent", 0, 0, 0);
      ::signal(SIGTERM, SIG_IGN);
      append_own_pid(pid_file);
      if (::fork() == 0) {
        (void)::setsid();
        stay("stray-child", pid_file, ready[1], false);
      }
      block_for_ever();
    }
    stay("stray-child", pid_file, ready[1], false);
  }
  ::close(ready[1]);
  if (escape == "orphan") {
    int status = 0;
    (void)::waitpid(pid, &status, 0);
  }
  // In a tree the first writes its number before it starts the second.
  char byte = 0;
  gild::check(::read(ready[0], &byte, 1) == 1, "the process left behind did not start");
  ::close(ready[0]);
}

void end_as(std::string_view end) {
  if (end == "fail") gild::fail("fails on purpose");
  if (end == "abort") std::abort();
  if (end == "hang") block_for_ever();
  if (end == "exit") std::exit(0);
  if (end == "_exit") ::_exit(0);
}

GILD_TEST(blocks_its_record) {
  std::string beside(variable("TMPDIR", "/tmp"));
  beside.erase(beside.rfind('/'));
  const std::string blocked = beside + "/record.part";
  gild::check(::mkdir(blocked.c_str(), 0700) == 0, "mkdir " + blocked);
}

GILD_TEST(closes_descriptors) {
  const std::string_view how = variable("LEFTOVERS_CLOSE", "close_range");
  if (how == "close_range") {
    gild::check(::syscall(SYS_close_range, 3U, ~0U, 0U) == 0, "close_range");
  } else if (how == "closefrom") {
    ::closefrom(3);
  } else {
    for (int fd = 3; fd < ::getdtablesize(); ++fd) ::close(fd);
  }
}

// Moves into the runner's process group, out of its own, and stays.
GILD_TEST(dodges_its_group) {
  gild::check(::setpgid(0, ::getpgid(::getppid())) == 0, "setpgid");
  if (std::getenv("LEFTOVERS_IGNORE_TERM") != nullptr) ::signal(SIGTERM, SIG_IGN);
  append_own_pid(std::getenv("LEFTOVERS_PID_FILE"));
  block_for_ever();
}

// Two cases that use one fixed name in their temporary directory, each
// holding its file until the other holds its own too.
void use_fixed_name(std::string_view own, std::string_view other) {
  const std::string path = std::string(variable("TMPDIR", "/tmp")) + "/leftovers-fixed-name";
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  gild::check(fd >= 0, "another case holds " + path);
  if (const std::string_view rendezvous = variable("LEFTOVERS_RENDEZVOUS"); !rendezvous.empty()) {
    std::ofstream(std::string(rendezvous) + "/" + std::string(own)).put('x');
    const std::string theirs = std::string(rendezvous) + "/" + std::string(other);
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (::access(theirs.c_str(), F_OK) != 0) {
      gild::check(std::chrono::steady_clock::now() < give_up, "the other case never came");
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  ::close(fd);
  ::unlink(path.c_str());
}

GILD_TEST(fixed_name_a) { use_fixed_name("a", "b"); }

GILD_TEST(fixed_name_b) { use_fixed_name("b", "a"); }

// A fork without exec that keeps every descriptor and stays: a server or a
// daemon started by the case.
GILD_TEST(forks_and_sleeps) {
  const char* pid_file = std::getenv("LEFTOVERS_PID_FILE");
  int ready[2];
  gild::check(::pipe2(ready, 0) == 0, "pipe2");
  const pid_t pid = ::fork();
  gild::check(pid >= 0, "fork");
  if (pid == 0) stay("sleeping-child", pid_file, ready[1], true);
  char byte = 0;
  gild::check(::read(ready[0], &byte, 1) == 1, "the child did not start");
  ::close(ready[0]);
  ::close(ready[1]);
}

GILD_TEST(leaves_a_process) {
  start_leftover(variable("LEFTOVERS_ESCAPE", "group"));
  end_as(variable("LEFTOVERS_END", "pass"));
}

// A sandbox home with a file, a directory it cannot write and a link out of
// its temporary directory, then the end LEFTOVERS_END asks for.
GILD_TEST(leaves_files) {
  const std::string tmpdir(variable("TMPDIR", "/tmp"));
  const gild::support::SandboxHome home;
  home.write_file("inside/file.txt", "left behind\n");
  const std::string locked = tmpdir + "/locked";
  gild::check(::mkdir(locked.c_str(), 0700) == 0, "mkdir " + locked);
  std::ofstream(locked + "/file.txt") << "left behind\n";
  gild::check(::chmod(locked.c_str(), 0500) == 0, "chmod " + locked);
  if (const std::string_view outside = variable("LEFTOVERS_OUTSIDE"); !outside.empty()) {
    const std::string link = tmpdir + "/outside";
    gild::check(::symlink(std::string(outside).c_str(), link.c_str()) == 0, "symlink " + link);
  }
  if (const std::string_view report = variable("LEFTOVERS_REPORT"); !report.empty()) {
    std::ofstream(std::string(report)) << tmpdir << '\n' << home.path().string() << '\n';
  }
  end_as(variable("LEFTOVERS_END", "pass"));
}

GILD_TEST(passes) {}

constexpr auto leftovers_table =
    gild::table(blocks_its_record, closes_descriptors, dodges_its_group, fixed_name_a, fixed_name_b,
                forks_and_sleeps, leaves_a_process, leaves_files, passes);

}  // namespace

int main(int argc, char** argv) { return gild::run_main(argc, argv, {.table = leftovers_table}); }
