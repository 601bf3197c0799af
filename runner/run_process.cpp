#include "run_process.hpp"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>

#include "exit_status.hpp"
#include "gild/file_io.hpp"
#include "process_end.hpp"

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
  constexpr std::string_view head = "error: a process forked by test ";
  constexpr std::string_view tail = " left the test's function; the child ends with a failing status\n";
  // One write, so that the lines of children ending at once do not mix;
  // straight to the descriptor, since the child's streams may still point at
  // a capture that nobody will read. A name too long for the line is cut.
  std::array<char, 1024> line{};
  const std::size_t kept = std::min(name.size(), line.size() - head.size() - tail.size());
  char* end = std::copy(head.begin(), head.end(), line.data());
  end = std::copy_n(name.begin(), kept, end);
  end = std::copy(tail.begin(), tail.end(), end);
  (void)write_all(STDERR_FILENO, std::string_view(line.data(), static_cast<std::size_t>(end - line.data())));
  end_process_at_once(status_failure);
}

}  // namespace gild
