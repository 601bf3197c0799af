#pragma once
// Retrying a system call that a signal handler interrupted.

#include <cerrno>

namespace gild {

// Calls `call` again for as long as it fails with EINTR, and returns what the
// last call returned. For calls that fail by returning -1 with errno set
// (open, read, write, poll, waitpid, waitid, ...); never for close, whose
// descriptor is gone after EINTR.
template <class Call>
auto retry_on_eintr(Call&& call) -> decltype(call()) {
  for (;;) {
    const auto result = call();
    if (result != -1 || errno != EINTR) return result;
  }
}

}  // namespace gild
