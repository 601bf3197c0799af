#include "process/child_process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "gild/eintr.hpp"
#include "gild/file_io.hpp"
#include "gild/unique_fd.hpp"

namespace gild {
namespace {

using Clock = std::chrono::steady_clock;

// What SIGTERM gets before SIGKILL follows: time for the case's clean-ups.
constexpr std::chrono::milliseconds termination_grace{1000};

std::error_code last_error() { return {errno, std::system_category()}; }

// Far above the descriptors that the spawn moves into place, so that moving
// one never overwrites another.
constexpr int first_high_fd = 10;

struct Pipe {
  UniqueFd read;
  UniqueFd write;
};

Expected<Pipe> make_pipe() {
  std::array<int, 2> ends{};
  if (::pipe2(ends.data(), O_CLOEXEC) != 0) return last_error();
  UniqueFd low_read(ends[0]);
  UniqueFd low_write(ends[1]);
  Pipe pipe{UniqueFd(::fcntl(low_read.get(), F_DUPFD_CLOEXEC, first_high_fd)),
            UniqueFd(::fcntl(low_write.get(), F_DUPFD_CLOEXEC, first_high_fd))};
  if (!pipe.read || !pipe.write) return last_error();
  // The reader stops at a dry pipe once the child has ended.
  if (::fcntl(pipe.read.get(), F_SETFL, O_NONBLOCK) != 0) return last_error();
  return pipe;
}

class SpawnActions {
 public:
  SpawnActions() { ::posix_spawn_file_actions_init(&actions_); }
  SpawnActions(const SpawnActions&) = delete;
  SpawnActions& operator=(const SpawnActions&) = delete;
  ~SpawnActions() { ::posix_spawn_file_actions_destroy(&actions_); }
  posix_spawn_file_actions_t* get() { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_{};
};

class SpawnAttributes {
 public:
  SpawnAttributes() { ::posix_spawnattr_init(&attributes_); }
  SpawnAttributes(const SpawnAttributes&) = delete;
  SpawnAttributes& operator=(const SpawnAttributes&) = delete;
  ~SpawnAttributes() { ::posix_spawnattr_destroy(&attributes_); }
  posix_spawnattr_t* get() { return &attributes_; }

 private:
  posix_spawnattr_t attributes_{};
};

// Its own group, so that a signal reaches what it started too; no blocked
// signals and the interrupting ones at their default, whatever the spawning
// thread has.
void set_up_attributes(posix_spawnattr_t* attributes) {
  ::posix_spawnattr_setflags(attributes,
                             POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  ::posix_spawnattr_setpgroup(attributes, 0);
  sigset_t none;
  sigemptyset(&none);
  ::posix_spawnattr_setsigmask(attributes, &none);
  sigset_t defaults;
  sigemptyset(&defaults);
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) sigaddset(&defaults, signal_number);
  ::posix_spawnattr_setsigdefault(attributes, &defaults);
}

std::vector<char*> pointers_to(const std::vector<std::string>& strings, std::string* extra) {
  std::vector<char*> pointers;
  pointers.reserve(strings.size() + 2);
  for (const std::string& text : strings) pointers.push_back(const_cast<char*>(text.c_str()));
  if (extra != nullptr) pointers.push_back(extra->data());
  pointers.push_back(nullptr);
  return pointers;
}

// Reads what is there; false at the end of the stream or on an error.
bool read_available(int fd, std::string& into) {
  constexpr std::size_t read_size = 65536;
  for (;;) {
    const ssize_t count = retry_on_eintr([&] { return read_append(fd, into, read_size); });
    if (count > 0) continue;
    return count < 0 && errno == EAGAIN;
  }
}

int poll_timeout(std::optional<Clock::time_point> deadline) {
  if (!deadline) return -1;
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now()).count();
  return left <= 0 ? 0 : static_cast<int>(std::min<long long>(left, 1 << 30));
}

// Reads both pipes until the child has ended (its pidfd turns readable) or,
// without a pidfd, until both pipes are closed; ends the child's group at its
// limit.
void drain(pid_t pid, int output_fd, int record_fd, std::optional<std::chrono::nanoseconds> limit,
           ChildEnd& end) {
  const UniqueFd pidfd(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
  std::optional<Clock::time_point> deadline;
  if (limit) deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(*limit);
  int signals_sent = 0;
  std::array<pollfd, 3> watched{};
  std::array<std::string*, 3> into{&end.output, &end.record, nullptr};
  watched[0] = {output_fd, POLLIN, 0};
  watched[1] = {record_fd, POLLIN, 0};
  watched[2] = {pidfd.get(), POLLIN, 0};
  for (;;) {
    const bool pipes_open = watched[0].fd >= 0 || watched[1].fd >= 0;
    if (!pipes_open && watched[2].fd < 0) return;
    const int ready =
        retry_on_eintr([&] { return ::poll(watched.data(), watched.size(), poll_timeout(deadline)); });
    if (ready == 0) {
      // Past the limit: SIGTERM, then SIGKILL after the grace.
      end.timed_out = true;
      ::kill(-pid, signals_sent == 0 ? SIGTERM : SIGKILL);
      ++signals_sent;
      deadline = signals_sent == 1 ? std::optional(Clock::now() + termination_grace) : std::nullopt;
      continue;
    }
    if (ready < 0) return;
    for (std::size_t i = 0; i < 2; ++i) {
      if (watched[i].fd >= 0 && watched[i].revents != 0 && !read_available(watched[i].fd, *into[i])) {
        watched[i].fd = -1;
      }
    }
    if (watched[2].fd >= 0 && watched[2].revents != 0) {
      // Ended: what it wrote is in the pipes; what a process it left
      // behind writes later is not the case's.
      for (std::size_t i = 0; i < 2; ++i) {
        if (watched[i].fd >= 0) (void)read_available(watched[i].fd, *into[i]);
      }
      return;
    }
  }
}

}  // namespace

Expected<ChildEnd> run_child_process(const ChildRequest& request, ChildGroups& groups) {
  Expected<Pipe> output = make_pipe();
  if (!output) return output.error();
  Expected<Pipe> record = make_pipe();
  if (!record) return record.error();

  SpawnActions actions;
  if (request.capture_output) {
    ::posix_spawn_file_actions_adddup2(actions.get(), output->write.get(), STDOUT_FILENO);
    ::posix_spawn_file_actions_adddup2(actions.get(), output->write.get(), STDERR_FILENO);
  }
  ::posix_spawn_file_actions_adddup2(actions.get(), record->write.get(), child_record_fd);
  SpawnAttributes attributes;
  set_up_attributes(attributes.get());

  std::string extra = request.extra_variable;
  const std::vector<char*> argv = pointers_to(*request.arguments, nullptr);
  const std::vector<char*> envp = pointers_to(*request.environment, &extra);
  pid_t pid = 0;
  const int status =
      ::posix_spawn(&pid, "/proc/self/exe", actions.get(), attributes.get(), argv.data(), envp.data());
  if (status != 0) return std::error_code(status, std::system_category());
  groups.add(pid);
  output->write.reset();
  record->write.reset();

  ChildEnd end;
  drain(pid, request.capture_output ? output->read.get() : -1, record->read.get(), request.time_limit, end);
  // Ended but not reaped: its pid cannot be reused while it leaves the list.
  siginfo_t info{};
  (void)retry_on_eintr([&] { return ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT); });
  groups.remove(pid);
  (void)retry_on_eintr([&] { return ::waitpid(pid, &end.wait_status, 0); });
  return end;
}

std::string wait_status_text(int wait_status) {
  if (WIFSIGNALED(wait_status)) {
    const int signal_number = WTERMSIG(wait_status);
    std::string text = "was killed by signal " + std::to_string(signal_number);
    if (const char* abbreviation = ::sigabbrev_np(signal_number)) {
      text += " (SIG";
      text += abbreviation;
      text += ')';
    }
    return text;
  }
  return "exited with status " + std::to_string(WEXITSTATUS(wait_status));
}

}  // namespace gild
