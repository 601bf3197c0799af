#include "run_process.hpp"

#include <unistd.h>

#include <atomic>

#include "exit_status.hpp"
#include "gild/file_io.hpp"

namespace gild {
namespace {

std::atomic<pid_t> g_run_process{0};

}  // namespace

void note_run_process() noexcept { g_run_process.store(::getpid()); }

bool is_run_process() noexcept {
  const pid_t noted = g_run_process.load();
  return noted == 0 || noted == ::getpid();
}

void end_forked_child(std::string_view name) noexcept {
  // Straight to the descriptor: the child's streams may still point at a
  // capture that nobody will read.
  (void)write_all(STDERR_FILENO, "error: a process forked by test ");
  (void)write_all(STDERR_FILENO, name);
  (void)write_all(STDERR_FILENO, " left the test's function; the child ends with a failing status\n");
  ::_exit(status_failure);
}

}  // namespace gild
