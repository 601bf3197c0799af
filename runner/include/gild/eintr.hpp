#pragma once
// Retrying a system call that a signal handler interrupted.
// Not API (gild::detail): shared by the runner and the support tier.

#include <cerrno>

namespace gild::detail {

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

}  // namespace gild::detail

// Kept for one release, for code that used the names at the top of the
// namespace; each says what replaces it.
namespace gild {

template <class Call>
[[deprecated("use gild::detail::retry_on_eintr")]] auto retry_on_eintr(Call&& call) -> decltype(call()) {
  return detail::retry_on_eintr(static_cast<Call&&>(call));
}

}  // namespace gild
