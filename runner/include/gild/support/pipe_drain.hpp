#pragma once
// Reading a child's two output pipes together until the child is done with
// them -- or, when something the child left running still holds them, until
// a short grace after the child itself has ended.

#include <chrono>
#include <cstdint>
#include <system_error>
#include <vector>

namespace gild::support {

struct DrainedPipes {
  int stdout_fd;
  int stderr_fd;
  // Polls readable once the child has ended (a pidfd); -1 for none, and the
  // pipes are then read to their end whatever holds them.
  int exit_fd;
};

// How long the pipes are still read after the child has ended: enough for
// what it wrote just before, not a wait for its background processes.
inline constexpr std::chrono::milliseconds pipe_grace_after_exit{1000};

// Reads both streams at once (a child filling one pipe never blocks while
// the other is read) onto the ends of the two vectors, until both are at end
// of file, or for at most `grace` once `exit_fd` turns readable. Whatever the
// pipes hold when the grace runs out is still taken; what comes later is not
// waited for. No descriptor is closed here.
std::error_code drain_pipes(const DrainedPipes& pipes, std::vector<std::uint8_t>& stdout_bytes,
                            std::vector<std::uint8_t>& stderr_bytes,
                            std::chrono::milliseconds grace = pipe_grace_after_exit);

}  // namespace gild::support
