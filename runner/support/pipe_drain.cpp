#include "gild/support/pipe_drain.hpp"

#include <poll.h>
#include <sys/ioctl.h>

#include <cerrno>
#include <optional>

#include "gild/eintr.hpp"
#include "gild/error.hpp"
#include "gild/file_io.hpp"

namespace gild::support {
namespace {

using Clock = std::chrono::steady_clock;

// Milliseconds until `deadline`, rounded up so that poll never wakes early
// and spins; 0 once it has passed.
int drain_poll_timeout(Clock::time_point deadline) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// Takes exactly what the pipe holds now; a writer that goes on is not followed.
std::error_code read_what_is_there(int fd, std::vector<std::uint8_t>& sink) {
  int held = 0;
  if (::ioctl(fd, FIONREAD, &held) != 0) return gild::last_system_error();
  auto left = static_cast<std::size_t>(held);
  while (left > 0) {
    const ssize_t count =
        gild::detail::retry_on_eintr([&] { return gild::detail::read_append(fd, sink, left); });
    if (count == 0) break;
    if (count < 0) return gild::last_system_error();
    left -= static_cast<std::size_t>(count);
  }
  return {};
}

// One read of what the pipe holds, so that a tool that prints a line costs a
// line of memory, not a pipe's capacity; a readable pipe that holds nothing
// is at its end, which a read of one byte shows.
ssize_t read_held(int fd, std::vector<std::uint8_t>& sink) {
  int held = 0;
  if (::ioctl(fd, FIONREAD, &held) != 0) return -1;
  if (held > 0) return gild::detail::read_append(fd, sink, static_cast<std::size_t>(held));
  std::uint8_t byte = 0;
  const ssize_t count = ::read(fd, &byte, 1);
  if (count == 1) sink.push_back(byte);
  return count;
}

}  // namespace

std::error_code drain_pipes(const DrainedPipes& pipes, std::vector<std::uint8_t>& stdout_bytes,
                            std::vector<std::uint8_t>& stderr_bytes, std::chrono::milliseconds grace) {
  pollfd polled[3] = {{pipes.stdout_fd, POLLIN, 0}, {pipes.stderr_fd, POLLIN, 0}, {pipes.exit_fd, POLLIN, 0}};
  std::vector<std::uint8_t>* sinks[2] = {&stdout_bytes, &stderr_bytes};
  std::optional<Clock::time_point> deadline;
  while (polled[0].fd >= 0 || polled[1].fd >= 0) {
    // poll skips negative descriptors.
    const int ready = gild::detail::retry_on_eintr(
        [&] { return ::poll(polled, 3, deadline ? drain_poll_timeout(*deadline) : -1); });
    if (ready < 0) return gild::last_system_error();
    if (ready == 0) break;  // the grace is over
    if (polled[2].fd >= 0 && polled[2].revents != 0) {
      deadline = Clock::now() + grace;
      polled[2].fd = -1;
    }
    for (int i = 0; i < 2; ++i) {
      if (polled[i].fd < 0 || polled[i].revents == 0) continue;
      const ssize_t count = gild::detail::retry_on_eintr([&] { return read_held(polled[i].fd, *sinks[i]); });
      if (count == 0) {
        polled[i].fd = -1;
      } else if (count < 0 && errno != EAGAIN) {
        return gild::last_system_error();
      }
    }
    if (deadline && Clock::now() >= *deadline) break;
  }
  for (int i = 0; i < 2; ++i) {
    if (polled[i].fd < 0) continue;
    if (const std::error_code error = read_what_is_there(polled[i].fd, *sinks[i])) return error;
  }
  return {};
}

}  // namespace gild::support
