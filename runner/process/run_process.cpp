#include "process/run_process.hpp"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <new>

#include "gild/file_io.hpp"
#include "process/exit_status.hpp"
#include "process/process_end.hpp"

namespace gild {
namespace {

std::atomic<pid_t> g_run_process{0};

// A page that the kernel hands to any forked child zeroed: a nonzero mark in
// it says "the process that noted itself" without a system call, which every
// case's end asks. Null where the kernel cannot wipe on fork; getpid() then.
std::atomic<int>* wiped_on_fork_mark() noexcept {
  static std::atomic<int>* const mark = []() noexcept -> std::atomic<int>* {
    const long page = ::sysconf(_SC_PAGESIZE);
    if (page <= 0) return nullptr;
    void* memory = ::mmap(nullptr, static_cast<std::size_t>(page), PROT_READ | PROT_WRITE,
                          MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) return nullptr;
    if (::madvise(memory, static_cast<std::size_t>(page), MADV_WIPEONFORK) != 0) {
      ::munmap(memory, static_cast<std::size_t>(page));
      return nullptr;
    }
    return ::new (memory) std::atomic<int>(0);
  }();
  return mark;
}

std::atomic<std::atomic<int>*> g_mark{nullptr};

}  // namespace

void note_run_process() noexcept {
  g_run_process.store(::getpid());
  std::atomic<int>* mark = wiped_on_fork_mark();
  if (mark != nullptr) mark->store(1);
  g_mark.store(mark);
}

void forget_run_process() noexcept {
  // No process has this pid; the mark, where there is one, says the same.
  g_run_process.store(-1);
  if (std::atomic<int>* mark = g_mark.load()) mark->store(0);
}

bool is_run_process() noexcept {
  const pid_t noted = g_run_process.load();
  if (noted == 0) return true;
  if (const std::atomic<int>* mark = g_mark.load()) return mark->load(std::memory_order_relaxed) != 0;
  return noted == ::getpid();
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
  (void)detail::write_all(STDERR_FILENO,
                          std::string_view(line.data(), static_cast<std::size_t>(end - line.data())));
  end_process_at_once(status_failure);
}

}  // namespace gild
