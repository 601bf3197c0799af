#include "suite/unowned_failures.hpp"

#include <unistd.h>

#include <atomic>
#include <mutex>
#include <string>

#include "gild/file_io.hpp"

namespace gild::detail {
namespace {

// Constant-initialised: a static initialiser may fail a check before any of
// the runner's own objects exist.
constinit std::atomic<std::size_t> g_unowned{0};
constinit std::mutex g_writing;

}  // namespace

void note_unowned_failure(std::string_view what, const RecordedFailure& failure,
                          std::string_view otherwise) noexcept {
  g_unowned.fetch_add(1);
  try {
    std::string text = "error: ";
    text += what;
    const std::string position = failure_position(failure.where, otherwise);
    if (!position.empty()) {
      text += ", at ";
      text += position;
    }
    text += ":\n";
    text += failure.text;
    text += '\n';
    // Whole, so that two threads' lines do not interleave.
    const std::lock_guard lock(g_writing);
    (void)write_all(STDERR_FILENO, text);
  } catch (...) {
    // Out of memory: the count still fails the run.
    (void)write_all(STDERR_FILENO, std::string_view("error: a check failed outside its case\n"));
  }
}

std::size_t unowned_failure_count() noexcept { return g_unowned.load(); }

}  // namespace gild::detail
