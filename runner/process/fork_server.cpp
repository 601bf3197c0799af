/*
 * Runs each case's process off a helper forked while the run still has a single thread. The run
 * keeps one end of a control socket and sends one message per case, carrying the variables and a
 * fresh socket for that case alone. The helper answers on that socket with the pid, and later,
 * when asked by reap, with the wait status. So fork_process comes first, and reap takes the same
 * Forked once its process has ended. The server in use sits in one mutex-guarded slot.
 */
#include "process/fork_server.hpp"

#include <dirent.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <system_error>
#include <utility>

#include "base/never_destroyed.hpp"
#include "gild/eintr.hpp"
#include "process/console_flush.hpp"
#include "process/fork_server_loop.hpp"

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
    // Skips "." and ".."; the calling thread is counted too, so a real count is at least 1 and 0
    // is free to mean failure.
    if (entry->d_name[0] != '.') ++count;
  }
  ::closedir(tasks);
  return count;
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
  // SOCK_SEQPACKET keeps message boundaries, so one receive in the helper takes exactly one
  // request.
  if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends.data()) != 0) {
    return "no socket for it: " + errno_code().message();
  }
  detail::UniqueFd ours(ends[0]);
  detail::UniqueFd theirs(ends[1]);
  // Nothing buffered may be written twice.
  flush_standard_streams();
  // Taken before the fork: the helper compares it with getppid() to notice a run that died before
  // the helper tied its life to it.
  const pid_t runner = ::getpid();
  const pid_t pid = ::fork();
  if (pid < 0) return "it cannot be forked: " + errno_code().message();
  if (pid == 0) {
    // Were this copy left open, the helper would hold its own peer and never see the run close the
    // socket.
    ours.reset();
    serve_forks(std::move(theirs), body, runner);
  }
  return std::make_shared<ForkServer>(pid, std::move(ours), runner);
}

ForkServer::~ForkServer() {
  // In a forked copy the helper is not its child and still serves the run, so it must not be
  // killed here.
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

  // {"A=1", "B=2"} becomes "A=1\0B=2\0", 8 bytes.
  std::string payload;
  for (const std::string& variable : variables) {
    payload += variable;
    payload += '\0';
  }
  if (payload.size() > largest_fork_request) return std::error_code(E2BIG, std::system_category());
  // An empty message would read as a closed socket and end the helper; a lone NUL gives one
  // variable without '=', which it skips.
  if (payload.empty()) payload += '\0';
  std::array<int, fork_request_descriptors> fds{theirs.get(), output_fd};
  // The helper tells the descriptors apart by position, the case's socket first; without an output
  // the -1 stays unsent.
  const std::size_t fd_count = output_fd >= 0 ? 2 : 1;
  alignas(cmsghdr) std::array<char, CMSG_SPACE(sizeof(int) * fork_request_descriptors)> space{};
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
  // With this copy closed, a helper that dies before answering ends the receive below instead of
  // leaving it waiting.
  theirs.reset();
  long reply = 0;
  const ssize_t count =
      detail::retry_on_eintr([&] { return ::recv(forked.channel.get(), &reply, sizeof reply, 0); });
  if (count < 0) return errno_code();
  if (count != sizeof reply) return std::error_code(ECONNRESET, std::system_category());
  // A failed fork comes back as its negated errno: -11 becomes error 11, EAGAIN.
  if (reply < 0) return std::error_code(static_cast<int>(-reply), std::system_category());
  forked.pid = static_cast<pid_t>(reply);
  return forked;
}

// The helper waits for this process without a time limit, serving no one else meanwhile, so call
// it only after the process has ended.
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
  // The copy is made under the lock and keeps the server alive for the caller even if the slot is
  // then replaced.
  return slot.server;
}

}  // namespace gild
