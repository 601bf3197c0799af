/*
 * Runs a command to its end and collects its exit code and both output streams in memory.
 * run_captured starts the child, drains the two pipes until each is at its end, and only then asks
 * for the exit status. A failure at one of these steps is reported at the caller's source
 * location.
 */
#include "golden_support/process.hpp"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "gild/error.hpp"
#include "gild/failure.hpp"
#include "gild/text.hpp"
#include "golden_support/child_process.hpp"

namespace golden {
namespace {

// Reads both streams together until both are at their end, so that a child
// filling one pipe never blocks while the other one is being read.
std::error_code drain(const ChildProcess& child, ToolOutput& output) {
  pollfd streams[2] = {{child.stdout_fd(), POLLIN, 0}, {child.stderr_fd(), POLLIN, 0}};
  std::vector<std::uint8_t>* sinks[2] = {&output.stdout_bytes, &output.stderr_bytes};
  std::uint8_t buffer[65536];
  while (streams[0].fd >= 0 || streams[1].fd >= 0) {
    if (::poll(streams, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return {errno, std::system_category()};
    }
    for (int i = 0; i < 2; ++i) {
      // Tests for any event, not just POLLIN: a closed writing end may show up as POLLHUP alone,
      // and it is the read below that then finds the end of file.
      if (streams[i].fd < 0 || streams[i].revents == 0) continue;
      const ssize_t count = ::read(streams[i].fd, buffer, sizeof buffer);
      if (count > 0) {
        sinks[i]->insert(sinks[i]->end(), buffer, buffer + count);
      } else if (count == 0) {
        streams[i].fd = -1;  // poll skips negative descriptors
      } else if (errno != EINTR && errno != EAGAIN) {
        return {errno, std::system_category()};
      }
    }
  }
  return {};
}

}  // namespace

Command with_args(Command command, std::initializer_list<std::string_view> args) {
  for (const std::string_view arg : args) command.args.emplace_back(arg);
  return command;
}

ToolOutput run_captured(const Command& command, std::string_view start_message,
                        gild::SourceLocation where) {
  auto child = spawn_child(command);
  if (!child) gild::fail(std::string(start_message) + ": " + gild::describe_error(child.error()), where);
  ToolOutput output;
  // Draining has to come before wait(), which closes the pipes: output still unread by then would
  // be lost.
  gild::check_ok(drain(*child, output), where);
  output.exit_code = gild::unwrap(child->wait(), where);
  return output;
}

std::string stderr_text(const ToolOutput& output) {
  const auto& bytes = output.stderr_bytes;
  return gild::utf8_lossy(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace golden
