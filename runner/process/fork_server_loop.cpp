#include "process/fork_server_loop.hpp"

#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "gild/eintr.hpp"
#include "process/run_process.hpp"
#include "process/signal_default.hpp"
#include "process/start_environment.hpp"

namespace gild {
namespace {

struct Received {
  detail::UniqueFd channel;
  detail::UniqueFd output;
  std::vector<std::string> variables;
};

// The next request, or nothing once the run's process has closed its end.
std::optional<Received> receive_request(int control, std::vector<char>& buffer) {
  iovec payload{buffer.data(), buffer.size()};
  alignas(cmsghdr) std::array<char, CMSG_SPACE(sizeof(int) * fork_request_descriptors)> space{};
  msghdr message{};
  message.msg_iov = &payload;
  message.msg_iovlen = 1;
  message.msg_control = space.data();
  message.msg_controllen = space.size();
  const ssize_t count =
      detail::retry_on_eintr([&] { return ::recvmsg(control, &message, MSG_CMSG_CLOEXEC); });
  if (count <= 0) return std::nullopt;
  Received received;
  for (cmsghdr* header = CMSG_FIRSTHDR(&message); header != nullptr; header = CMSG_NXTHDR(&message, header)) {
    if (header->cmsg_level != SOL_SOCKET || header->cmsg_type != SCM_RIGHTS) continue;
    const std::size_t fds = (header->cmsg_len - CMSG_LEN(0)) / sizeof(int);
    for (std::size_t i = 0; i < fds; ++i) {
      int fd = -1;
      std::memcpy(&fd, CMSG_DATA(header) + i * sizeof(int), sizeof fd);
      (i == 0 ? received.channel : received.output).reset(fd);
    }
  }
  const std::string_view text(buffer.data(), static_cast<std::size_t>(count));
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = std::min(text.find('\0', start), text.size());
    received.variables.emplace_back(text.substr(start, end - start));
    start = end + 1;
  }
  return received;
}

struct ServedProcess {
  detail::UniqueFd channel;
  pid_t pid = 0;
};

// The forked process: its descriptors, group, signals and variables as a
// spawned one would have them, then the body.
[[noreturn]] void run_forked(const ForkServer::Body& body, Received& request) {
  if (request.output) {
    (void)::dup2(request.output.get(), STDOUT_FILENO);
    (void)::dup2(request.output.get(), STDERR_FILENO);
    request.output.reset();
  }
  (void)::setpgid(0, 0);
  sigset_t none;
  sigemptyset(&none);
  (void)::sigprocmask(SIG_SETMASK, &none, nullptr);
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) set_default_action(signal_number);
  for (const std::string& variable : request.variables) {
    const std::size_t equals = variable.find('=');
    if (equals == std::string::npos) continue;
    (void)::setenv(variable.substr(0, equals).c_str(), variable.c_str() + equals + 1, 1);
  }
  capture_start_environment();
  // The process that runs the case now: not a child a case forked.
  note_run_process();
  std::exit(body());
}

void answer_on(int channel, const void* data, std::size_t size) {
  (void)detail::retry_on_eintr([&] { return ::send(channel, data, size, MSG_NOSIGNAL); });
}

// The server's loop: one request, one fork; one reap when asked.
}  // namespace

[[noreturn]] void serve_forks(detail::UniqueFd control, const ForkServer::Body& body, pid_t runner) {
  // Out of the run's group, so that the terminal's signals go to the run,
  // which ends its cases itself; and gone with the run.
  (void)::setpgid(0, 0);
  (void)::prctl(PR_SET_PDEATHSIG, SIGKILL, 0, 0, 0);
  if (::getppid() != runner) ::_exit(0);
  std::vector<char> buffer(largest_fork_request);
  std::vector<ServedProcess> served;
  std::vector<pollfd> watched;
  for (;;) {
    watched.clear();
    watched.push_back({control.get(), POLLIN, 0});
    for (const ServedProcess& each : served) watched.push_back({each.channel.get(), POLLIN, 0});
    if (detail::retry_on_eintr([&] { return ::poll(watched.data(), watched.size(), -1); }) < 0) ::_exit(1);
    // Reaps first: a request may fork, and the new process must not hold
    // the channels of the ones that ended.
    for (std::size_t i = served.size(); i-- > 0;) {
      if (watched[i + 1].revents == 0) continue;
      ServedProcess& each = served[i];
      char asked = 0;
      const ssize_t count = detail::retry_on_eintr([&] { return ::recv(each.channel.get(), &asked, 1, 0); });
      int wait_status = 0;
      if (count == 1) {
        (void)detail::retry_on_eintr([&] { return ::waitpid(each.pid, &wait_status, 0); });
        answer_on(each.channel.get(), &wait_status, sizeof wait_status);
      } else {
        // Given up on: reaped should it have ended after all.
        (void)::waitpid(each.pid, &wait_status, WNOHANG);
      }
      served.erase(served.begin() + static_cast<std::ptrdiff_t>(i));
    }
    if (watched[0].revents == 0) continue;
    std::optional<Received> request = receive_request(control.get(), buffer);
    if (!request) ::_exit(0);
    if (!request->channel) continue;
    const pid_t pid = ::fork();
    if (pid == 0) {
      control.reset();
      served.clear();
      request->channel.reset();
      run_forked(body, *request);
    }
    const long reply = pid > 0 ? static_cast<long>(pid) : -static_cast<long>(errno);
    request->output.reset();
    // Its group exists before the run can signal it.
    if (pid > 0) (void)::setpgid(pid, pid);
    answer_on(request->channel.get(), &reply, sizeof reply);
    if (pid > 0) served.push_back({std::move(request->channel), pid});
  }
}

}  // namespace gild
