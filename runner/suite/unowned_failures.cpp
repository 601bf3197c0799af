#include "suite/unowned_failures.hpp"

#include <atomic>
#include <string>

#include "gild/run_stderr.hpp"

namespace gild::detail {
namespace {

// Constant-initialised: a static initialiser may fail a check before any of
// the runner's own objects exist.
constinit std::atomic<std::size_t> g_unowned{0};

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
    write_to_run_stderr(text);
  } catch (...) {
    // Out of memory: the count still fails the run.
    write_to_run_stderr("error: a check failed outside its case\n");
  }
}

void count_unowned_failures(std::size_t count) noexcept { g_unowned.fetch_add(count); }

std::size_t unowned_failure_count() noexcept { return g_unowned.load(); }

}  // namespace gild::detail
