#include "process/run_stderr.hpp"

#include <unistd.h>

#include <mutex>
#include <string>
#include <utility>

#include "base/never_destroyed.hpp"
#include "gild/file_io.hpp"

namespace gild {
namespace {

// Never destroyed: a thread that a case left running may still write while
// the process ends.
struct RunStderr {
  std::mutex mutex;
  bool keeping = false;
  std::string kept;
};

RunStderr& run_stderr() {
  static NeverDestroyed<RunStderr> instance;
  return instance.value;
}

}  // namespace

void write_to_run_stderr(std::string_view text) noexcept {
  RunStderr& state = run_stderr();
  const std::lock_guard lock(state.mutex);
  if (state.keeping) {
    try {
      state.kept.append(text);
    } catch (...) {
      // Out of memory: the text is lost, as a write to a full disk would be.
    }
    return;
  }
  (void)detail::write_all(STDERR_FILENO, text);
}

void keep_run_stderr() noexcept {
  RunStderr& state = run_stderr();
  const std::lock_guard lock(state.mutex);
  state.keeping = true;
}

std::string take_kept_run_stderr() {
  RunStderr& state = run_stderr();
  const std::lock_guard lock(state.mutex);
  return std::exchange(state.kept, {});
}

}  // namespace gild
