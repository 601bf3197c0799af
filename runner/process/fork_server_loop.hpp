#pragma once
// The fork server's own side (fork_server.hpp): the loop of the helper
// process, and what it and the run's process agree on about a request.

#include <sys/types.h>

#include <cstddef>

#include "gild/unique_fd.hpp"
#include "process/fork_server.hpp"

namespace gild {

// A request's payload: its variables, each ended by a NUL byte; with it, as
// SCM_RIGHTS, the case's own socket and, unless it writes to the console,
// its output.
inline constexpr std::size_t largest_fork_request = std::size_t{1} << 20;
inline constexpr int fork_request_descriptors = 2;

// The helper's loop, in the helper just forked from the run's process
// `runner`, on its end `control` of the socket: one request, one fork; one
// reap when asked. Ends the helper when the run closes its end.
[[noreturn]] void serve_forks(detail::UniqueFd control, const ForkServer::Body& body, pid_t runner);

}  // namespace gild
