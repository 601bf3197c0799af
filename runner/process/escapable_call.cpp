#include "process/escapable_call.hpp"

#include <csetjmp>

namespace gild {
namespace {

// The escape point of the innermost escapable call on this thread. Trivial,
// so that reading it from a signal handler is safe.
thread_local sigjmp_buf* t_escape = nullptr;

// Apart from call_escapable, so that nothing of its frame is live across the
// jump: sigsetjmp's caller may keep no modified locals.
bool call_at_escape_point(const std::function<void()>& call, sigjmp_buf& escape) noexcept {
  // Saves the signal mask, so that an escape from a handler unblocks its signal.
  if (sigsetjmp(escape, 1) != 0) return false;
  try {
    call();
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace

bool call_escapable(const std::function<void()>& call) noexcept {
  sigjmp_buf escape;
  sigjmp_buf* const outer = t_escape;
  t_escape = &escape;
  const bool completed = call_at_escape_point(call, escape);
  t_escape = outer;
  return completed;
}

void escape_if_in_escapable_call() noexcept {
  if (sigjmp_buf* escape = t_escape) siglongjmp(*escape, 1);
}

}  // namespace gild
