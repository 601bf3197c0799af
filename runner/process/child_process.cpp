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
#include "process/spawn_handles.hpp"

namespace gild {
namespace {

using Clock = std::chrono::steady_clock;

// What SIGTERM gets before SIGKILL follows: time for the case's clean-ups.
constexpr std::chrono::milliseconds termination_grace{1000};
// How long SIGKILL may take to end the case's process: far beyond what
// freeing even a sanitizer's memory on a loaded machine takes; a process
// that outlasts it (stuck in the kernel) is left unreaped.
constexpr std::chrono::milliseconds kill_patience{10000};
// The same for what the process left behind.
constexpr std::chrono::milliseconds leftover_patience{5000};

std::error_code last_error() { return {errno, std::system_category()}; }

// Far above the descriptors that the spawn moves into place, so that moving
// one never overwrites another.
constexpr int first_high_fd = 10;

struct Pipe {
  detail::UniqueFd read;
  detail::UniqueFd write;
};

Expected<Pipe> make_pipe() {
  std::array<int, 2> ends{};
  if (::pipe2(ends.data(), O_CLOEXEC) != 0) return last_error();
  detail::UniqueFd low_read(ends[0]);
  detail::UniqueFd low_write(ends[1]);
  Pipe pipe{detail::UniqueFd(::fcntl(low_read.get(), F_DUPFD_CLOEXEC, first_high_fd)),
            detail::UniqueFd(::fcntl(low_write.get(), F_DUPFD_CLOEXEC, first_high_fd))};
  if (!pipe.read || !pipe.write) return last_error();
  // The reader stops at a dry pipe once the child has ended.
  if (::fcntl(pipe.read.get(), F_SETFL, O_NONBLOCK) != 0) return last_error();
  return pipe;
}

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

std::vector<char*> pointers_to(const std::vector<std::string>& strings, std::vector<std::string>* extra) {
  std::vector<char*> pointers;
  pointers.reserve(strings.size() + (extra != nullptr ? extra->size() : 0) + 1);
  for (const std::string& text : strings) pointers.push_back(const_cast<char*>(text.c_str()));
  if (extra != nullptr) {
    for (std::string& text : *extra) pointers.push_back(text.data());
  }
  pointers.push_back(nullptr);
  return pointers;
}

// Reads what is there; false at the end of the stream or on an error.
bool read_available(int fd, std::string& into) {
  constexpr std::size_t read_size = 65536;
  for (;;) {
    const ssize_t count = detail::retry_on_eintr([&] { return detail::read_append(fd, into, read_size); });
    if (count > 0) continue;
    return count < 0 && errno == EAGAIN;
  }
}

int poll_timeout(std::optional<Clock::time_point> deadline) {
  if (!deadline) return -1;
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now()).count();
  return left <= 0 ? 0 : static_cast<int>(std::min<long long>(left, 1 << 30));
}

// Reads the output pipe until the child has ended (its pidfd turns
// readable); at its limit, ends the child and its group: SIGTERM, SIGKILL a
// grace later, and after kill_patience gives up on it (end.ended false).
void drain(pid_t pid, int pidfd, int output_fd, std::optional<std::chrono::nanoseconds> limit,
           ChildEnd& end) {
  std::optional<Clock::time_point> deadline;
  if (limit) deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(*limit);
  int signals_sent = 0;
  std::array<pollfd, 2> watched{};
  watched[0] = {output_fd, POLLIN, 0};
  watched[1] = {pidfd, POLLIN, 0};
  for (;;) {
    const int ready = detail::retry_on_eintr(
        [&] { return ::poll(watched.data(), watched.size(), poll_timeout(deadline)); });
    if (ready == 0) {
      end.timed_out = true;
      if (signals_sent == 2) {
        end.ended = false;
        return;
      }
      signal_process_and_group(pidfd, pid, signals_sent == 0 ? SIGTERM : SIGKILL);
      ++signals_sent;
      deadline = Clock::now() + (signals_sent == 1 ? termination_grace : kill_patience);
      continue;
    }
    if (ready < 0) {
      // Out of memory for the poll: nothing can be watched, so the child is
      // ended and waited for as it dies.
      signal_process_and_group(pidfd, pid, SIGKILL);
      return;
    }
    if (watched[0].fd >= 0 && watched[0].revents != 0 && !read_available(watched[0].fd, end.output)) {
      watched[0].fd = -1;
    }
    if (watched[1].revents != 0) {
      // Ended: what it wrote is in the pipe; what a process it left behind
      // writes later is not the case's.
      if (watched[0].fd >= 0) (void)read_available(watched[0].fd, end.output);
      return;
    }
  }
}

// The spawned child, with its pidfd, added to `groups`; the error is the
// spawn's or the pidfd's.
struct Started {
  pid_t pid = 0;
  detail::UniqueFd pidfd;
  std::optional<ForkServer::Forked> forked;  // set when the fork server is its parent
};

// Its pidfd, and its place among the running cases; false: it has been
// killed, as nothing could wait on it within a bound.
bool watch(Started& started, ChildGroups& groups) {
  // Not reaped, so the pid is still the child's.
  started.pidfd.reset(static_cast<int>(::syscall(SYS_pidfd_open, started.pid, 0)));
  if (!started.pidfd) {
    // The kill of a process that has just started takes effect at once.
    signal_process_and_group(-1, started.pid, SIGKILL);
    return false;
  }
  // The run is ending: no case starts any more.
  if (!groups.add(started.pid, started.pidfd.get()))
    signal_process_and_group(started.pidfd.get(), started.pid, SIGKILL);
  return true;
}

// The process forked by the server, or nothing when the server could not
// fork it. It is never this process's child, so that no sweep of this
// process's children can take it, and starts need not be held.
std::optional<Expected<Started>> start_forked(const ChildRequest& request, int output_fd,
                                              ChildGroups& groups) {
  Expected<ForkServer::Forked> forked = request.fork_server->fork_process(request.extra_variables, output_fd);
  if (!forked) return std::nullopt;
  Started started;
  started.pid = forked->pid;
  started.forked.emplace(std::move(forked).value());
  if (!watch(started, groups)) {
    const std::error_code error = last_error();
    (void)ForkServer::reap(*started.forked);
    return Expected<Started>(error);
  }
  return Expected<Started>(std::move(started));
}

Expected<Started> start(const ChildRequest& request, SpawnActions& actions, ChildGroups& groups) {
  SpawnAttributes attributes;
  set_up_attributes(attributes.get());
  std::vector<std::string> extra = request.extra_variables;
  const std::vector<char*> argv = pointers_to(*request.arguments, nullptr);
  const std::vector<char*> envp = pointers_to(*request.environment, &extra);
  const std::unique_lock starts = groups.hold_starts();
  Started started;
  const int status = ::posix_spawn(&started.pid, "/proc/self/exe", actions.get(), attributes.get(),
                                   argv.data(), envp.data());
  if (status != 0) return std::error_code(status, std::system_category());
  if (!watch(started, groups)) {
    const std::error_code error = last_error();
    int wait_status = 0;
    (void)detail::retry_on_eintr([&] { return ::waitpid(started.pid, &wait_status, 0); });
    return error;
  }
  return started;
}

}  // namespace

Expected<ChildEnd> run_child_process(const ChildRequest& request, ChildGroups& groups) {
  std::optional<Pipe> output;
  SpawnActions actions;
  if (request.capture_output) {
    Expected<Pipe> made = make_pipe();
    if (!made) return made.error();
    output.emplace(std::move(made).value());
    ::posix_spawn_file_actions_adddup2(actions.get(), output->write.get(), STDOUT_FILENO);
    ::posix_spawn_file_actions_adddup2(actions.get(), output->write.get(), STDERR_FILENO);
  }
  std::optional<Expected<Started>> forked;
  if (request.fork_server != nullptr)
    forked = start_forked(request, output ? output->write.get() : -1, groups);
  Expected<Started> started = forked ? std::move(*forked) : start(request, actions, groups);
  if (!started) return started.error();
  const pid_t pid = started->pid;
  if (output) output->write.reset();

  ChildEnd end;
  drain(pid, started->pidfd.get(), output ? output->read.get() : -1, request.time_limit, end);
  if (!end.ended) {
    groups.remove(pid, false);
    return end;
  }
  // Ended but not reaped: its pid cannot be reused, nor its group's id while
  // its zombie leads it, until it is.
  // A forked one is the server's, which keeps it unreaped until asked.
  if (!started->forked) {
    siginfo_t info{};
    (void)detail::retry_on_eintr(
        [&] { return ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT); });
  }
  end.leftovers = groups.sweep_after(pid, leftover_patience).ended;
  // Whatever of its group is not below this process.
  (void)::kill(-pid, SIGKILL);
  groups.remove(pid);
  if (started->forked) {
    Expected<int> wait_status = ForkServer::reap(*started->forked);
    if (!wait_status) return wait_status.error();
    end.wait_status = *wait_status;
    return end;
  }
  (void)detail::retry_on_eintr([&] { return ::waitpid(pid, &end.wait_status, 0); });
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
