#include "process/fork_server.hpp"

#include <dirent.h>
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
#include <mutex>
#include <string_view>
#include <system_error>
#include <utility>

#include "base/never_destroyed.hpp"
#include "gild/eintr.hpp"
#include "process/console_flush.hpp"
#include "process/run_process.hpp"
#include "process/signal_default.hpp"
#include "process/start_environment.hpp"

#if defined(__SANITIZE_THREAD__)
#define GILD_FORK_SERVER_UNDER_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define GILD_FORK_SERVER_UNDER_TSAN 1
#endif
#endif

namespace gild {
namespace {

std::error_code errno_code() { return {errno, std::system_category()}; }

// The threads of this process, or 0 when they cannot be counted.
std::size_t threads_running() {
  DIR* tasks = ::opendir("/proc/self/task");
  if (tasks == nullptr) return 0;
  std::size_t count = 0;
  while (const dirent* entry = ::readdir(tasks)) {
    if (entry->d_name[0] != '.') ++count;
  }
  ::closedir(tasks);
  return count;
}

// A request's payload: its variables, each ended by a NUL byte.
constexpr std::size_t largest_request = std::size_t{1} << 20;
constexpr int request_descriptors = 2;  // the case's socket, its output

struct Received {
  detail::UniqueFd channel;
  detail::UniqueFd output;
  std::vector<std::string> variables;
};

// The next request, or nothing once the run's process has closed its end.
std::optional<Received> receive_request(int control, std::vector<char>& buffer) {
  iovec payload{buffer.data(), buffer.size()};
  alignas(cmsghdr) std::array<char, CMSG_SPACE(sizeof(int) * request_descriptors)> space{};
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
[[noreturn]] void serve(detail::UniqueFd control, const ForkServer::Body& body, pid_t runner) {
  // Out of the run's group, so that the terminal's signals go to the run,
  // which ends its cases itself; and gone with the run.
  (void)::setpgid(0, 0);
  (void)::prctl(PR_SET_PDEATHSIG, SIGKILL, 0, 0, 0);
  if (::getppid() != runner) ::_exit(0);
  std::vector<char> buffer(largest_request);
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

struct ServerSlot {
  std::mutex mutex;
  std::shared_ptr<ForkServer> server;
};

// Never destroyed: a forked copy of this process exits with it in place.
ServerSlot& server_slot() {
  static NeverDestroyed<ServerSlot> holder;
  return holder.value;
}

}  // namespace

Expected<std::shared_ptr<ForkServer>, std::string> ForkServer::start(const Body& body) {
  // ThreadSanitizer runs a thread of its own, which a fork leaves behind,
  // and a forked process that then starts threads is not supported.
  if (!fork_server_in_this_build()) return std::string("ThreadSanitizer runs a thread of its own");
  const std::size_t threads = threads_running();
  if (threads == 0) return std::string("the process's threads cannot be counted");
  if (threads > 1) {
    return std::to_string(threads) + " threads run before the first case, and a fork takes only one";
  }
  std::array<int, 2> ends{};
  if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends.data()) != 0) {
    return "no socket for it: " + errno_code().message();
  }
  detail::UniqueFd ours(ends[0]);
  detail::UniqueFd theirs(ends[1]);
  // Nothing buffered may be written twice.
  flush_standard_streams();
  const pid_t runner = ::getpid();
  const pid_t pid = ::fork();
  if (pid < 0) return "it cannot be forked: " + errno_code().message();
  if (pid == 0) {
    ours.reset();
    serve(std::move(theirs), body, runner);
  }
  return std::make_shared<ForkServer>(pid, std::move(ours), runner);
}

ForkServer::~ForkServer() {
  if (::getpid() != owner_) {
    (void)control_.release();
    return;
  }
  control_.reset();
  // It ends at the end of its socket; the kill bounds the wait all the same.
  (void)::kill(pid_, SIGKILL);
  int wait_status = 0;
  (void)detail::retry_on_eintr([&] { return ::waitpid(pid_, &wait_status, 0); });
}

Expected<ForkServer::Forked> ForkServer::fork_process(const std::vector<std::string>& variables,
                                                      int output_fd) {
  std::array<int, 2> ends{};
  if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends.data()) != 0) return errno_code();
  Forked forked;
  forked.channel.reset(ends[0]);
  detail::UniqueFd theirs(ends[1]);

  std::string payload;
  for (const std::string& variable : variables) {
    payload += variable;
    payload += '\0';
  }
  if (payload.size() > largest_request) return std::error_code(E2BIG, std::system_category());
  if (payload.empty()) payload += '\0';
  std::array<int, request_descriptors> fds{theirs.get(), output_fd};
  const std::size_t fd_count = output_fd >= 0 ? 2 : 1;
  alignas(cmsghdr) std::array<char, CMSG_SPACE(sizeof(int) * request_descriptors)> space{};
  iovec data{payload.data(), payload.size()};
  msghdr message{};
  message.msg_iov = &data;
  message.msg_iovlen = 1;
  message.msg_control = space.data();
  message.msg_controllen = CMSG_SPACE(sizeof(int) * fd_count);
  cmsghdr* header = CMSG_FIRSTHDR(&message);
  header->cmsg_level = SOL_SOCKET;
  header->cmsg_type = SCM_RIGHTS;
  header->cmsg_len = CMSG_LEN(sizeof(int) * fd_count);
  std::memcpy(CMSG_DATA(header), fds.data(), sizeof(int) * fd_count);
  if (detail::retry_on_eintr([&] { return ::sendmsg(control_.get(), &message, MSG_NOSIGNAL); }) < 0) {
    return errno_code();
  }
  theirs.reset();
  long reply = 0;
  const ssize_t count =
      detail::retry_on_eintr([&] { return ::recv(forked.channel.get(), &reply, sizeof reply, 0); });
  if (count < 0) return errno_code();
  if (count != sizeof reply) return std::error_code(ECONNRESET, std::system_category());
  if (reply < 0) return std::error_code(static_cast<int>(-reply), std::system_category());
  forked.pid = static_cast<pid_t>(reply);
  return forked;
}

Expected<int> ForkServer::reap(Forked& forked) {
  const char asked = 'r';
  if (detail::retry_on_eintr([&] { return ::send(forked.channel.get(), &asked, 1, MSG_NOSIGNAL); }) < 0) {
    return errno_code();
  }
  int wait_status = 0;
  const ssize_t count = detail::retry_on_eintr(
      [&] { return ::recv(forked.channel.get(), &wait_status, sizeof wait_status, 0); });
  if (count < 0) return errno_code();
  if (count != sizeof wait_status) return std::error_code(ECONNRESET, std::system_category());
  forked.channel.reset();
  return wait_status;
}

bool fork_server_in_this_build() noexcept {
#ifdef GILD_FORK_SERVER_UNDER_TSAN
  return false;
#else
  return true;
#endif
}

void set_case_fork_server(std::shared_ptr<ForkServer> server) {
  ServerSlot& slot = server_slot();
  const std::lock_guard lock(slot.mutex);
  slot.server = std::move(server);
}

std::shared_ptr<ForkServer> case_fork_server() {
  ServerSlot& slot = server_slot();
  const std::lock_guard lock(slot.mutex);
  return slot.server;
}

}  // namespace gild
