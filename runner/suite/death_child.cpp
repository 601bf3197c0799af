#include "suite/death_child.hpp"

#include <cxxabi.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

#include "base/current_exception.hpp"
#include "gild/decimal.hpp"
#include "gild/eintr.hpp"
#include "gild/error.hpp"
#include "gild/file_io.hpp"
#include "gild/start_environment.hpp"
#include "gild/unique_fd.hpp"
#include "process/child_process.hpp"
#include "process/cleanup_registry.hpp"
#include "process/private_directory.hpp"
#include "process/run_process.hpp"
#include "process/spawn_handles.hpp"

namespace gild::detail {
namespace {

using Clock = std::chrono::steady_clock;

// Once the child has ended, what it left holding its pipes gets this long
// to let go, though its group has been killed.
constexpr std::chrono::milliseconds drain_patience{1000};
// Above the descriptors the started-again suite is given (0 to 5), so that
// putting one in place never overwrites another.
constexpr int first_pipe_fd = 10;

std::error_code last_error() { return {errno, std::system_category()}; }

struct Pipe {
  UniqueFd read;
  UniqueFd write;
};

std::error_code make_pipe(Pipe& pipe) {
  std::array<int, 2> fds{};
  if (::pipe2(fds.data(), O_CLOEXEC) != 0) return last_error();
  UniqueFd low_read(fds[0]);
  UniqueFd low_write(fds[1]);
  pipe.read.reset(::fcntl(low_read.get(), F_DUPFD_CLOEXEC, first_pipe_fd));
  pipe.write.reset(::fcntl(low_write.get(), F_DUPFD_CLOEXEC, first_pipe_fd));
  if (!pipe.read || !pipe.write) return last_error();
  return {};
}

struct ChildPipes {
  Pipe output;
  Pipe error;
  Pipe status;

  std::error_code make() {
    for (Pipe* pipe : {&output, &error, &status}) {
      if (const std::error_code error_code = make_pipe(*pipe)) return error_code;
    }
    return {};
  }
  void close_write_ends() {
    output.write.reset();
    error.write.reset();
    status.write.reset();
  }
};

DeathEnd not_started(std::string why) {
  DeathEnd end;
  end.kind = DeathEnd::Kind::not_started;
  end.message = std::move(why);
  return end;
}

// What the streams hold goes out before the child takes a copy of them, or
// before the child leaves: neither is written twice, nor lost.
void flush_streams() {
  std::cout.flush();
  std::cerr.flush();
  (void)std::fflush(nullptr);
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

int poll_timeout(const std::optional<Clock::time_point>& deadline) {
  if (!deadline) return -1;
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now()).count();
  return left <= 0 ? 0 : static_cast<int>(left);
}

// Reads the child's pipes until it has ended, ends what it left in its
// group, and reaps it.
DeathEnd wait_for_child(pid_t pid, ChildPipes& pipes, bool started_again) {
  pipes.close_write_ends();
  UniqueFd pidfd(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
  // The child leads its group until it is reaped, so the group's id stays
  // its own while this may run.
  std::optional<CleanupRegistration> cleanup = register_cleanup_unless_closed([pid] {
    (void)::kill(-pid, SIGKILL);
    (void)::kill(pid, SIGKILL);
    // Ended, not reaped, before the process that runs the case ends: a
    // child still dying then would be named as that process's leftover.
    siginfo_t info{};
    (void)retry_on_eintr([&] { return ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT); });
  });

  std::string output;
  std::string status;
  DeathEnd end;
  std::array<pollfd, 4> watched{};
  watched[0] = {pipes.output.read.get(), POLLIN, 0};
  watched[1] = {pipes.error.read.get(), POLLIN, 0};
  watched[2] = {pipes.status.read.get(), POLLIN, 0};
  // Without a pidfd the pipes' ends stand for the child's.
  watched[3] = {pidfd ? pidfd.get() : -1, POLLIN, 0};
  std::array<std::string*, 3> into{&output, &end.standard_error, &status};
  for (pollfd& item : watched) {
    if (item.fd >= 0 && &item != &watched[3]) (void)::fcntl(item.fd, F_SETFL, O_NONBLOCK);
  }
  std::optional<Clock::time_point> deadline;
  for (;;) {
    const bool pipes_open = watched[0].fd >= 0 || watched[1].fd >= 0 || watched[2].fd >= 0;
    if (!pipes_open && watched[3].fd < 0) break;
    const int ready =
        retry_on_eintr([&] { return ::poll(watched.data(), watched.size(), poll_timeout(deadline)); });
    if (ready <= 0) break;  // past the patience, or nothing left to watch with
    for (std::size_t i = 0; i < into.size(); ++i) {
      if (watched[i].fd >= 0 && watched[i].revents != 0 && !read_available(watched[i].fd, *into[i])) {
        watched[i].fd = -1;
      }
    }
    if (watched[3].fd >= 0 && watched[3].revents != 0) {
      // Ended: what it started goes with its group, and the pipes get a
      // bounded while to give what is left in them.
      (void)::kill(-pid, SIGKILL);
      watched[3].fd = -1;
      deadline = Clock::now() + drain_patience;
    }
  }
  (void)::kill(-pid, SIGKILL);
  cleanup.reset();
  int wait_status = 0;
  (void)retry_on_eintr([&] { return ::waitpid(pid, &wait_status, 0); });
  end.wait_status = wait_status;

  // What the child printed is the case's output, as if the case had.
  if (!output.empty()) {
    std::cout.write(output.data(), static_cast<std::streamsize>(output.size()));
    std::cout.flush();
  }
  if (status.empty() || status[0] != 'S') {
    if (started_again) {
      end.kind = DeathEnd::Kind::not_reached;
      end.message = wait_status_text(wait_status);
      return end;
    }
  } else if (status.size() > 1 && status[1] == 'R') {
    end.kind = DeathEnd::Kind::returned;
    return end;
  } else if (status.size() > 1 && status[1] == 'T') {
    end.kind = DeathEnd::Kind::threw;
    end.message = status.substr(2);
    return end;
  }
  if (WIFEXITED(wait_status)) {
    end.kind = DeathEnd::Kind::exited;
    end.value = WEXITSTATUS(wait_status);
  } else if (WIFSIGNALED(wait_status)) {
    end.kind = DeathEnd::Kind::killed;
    end.value = WTERMSIG(wait_status);
  } else {
    end.kind = DeathEnd::Kind::not_started;
    end.message = "the child ended in a way waitpid does not tell";
  }
  return end;
}

std::vector<char*> pointers_to(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  pointers.reserve(strings.size() + 1);
  for (std::string& text : strings) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

std::string temporary_root() {
  std::optional<std::string> root = start_environment_value("TMPDIR");
  return root && !root->empty() ? std::move(*root) : std::string("/tmp");
}

}  // namespace

std::optional<std::size_t> requested_death_check() {
  static const std::optional<std::size_t> requested = []() -> std::optional<std::size_t> {
    const std::optional<std::string> text = start_environment_value(death_check_variable);
    if (!text) return std::nullopt;
    const Expected<std::uint64_t, DecimalError> index = parse_u64(*text);
    if (!index) return std::nullopt;
    return static_cast<std::size_t>(*index);
  }();
  return requested;
}

[[noreturn]] void run_as_death_child(void (*call)(void*), void* callable, int status_fd, bool started_again) {
  // Nothing of the run may act here: exit() ends this process as asked.
  forget_run_process();
  if (started_again) {
    // Until now the case's run was only the way here; its output is not the
    // child's.
    flush_streams();
    (void)::dup2(death_output_fd, STDOUT_FILENO);
    (void)::dup2(death_error_fd, STDERR_FILENO);
    (void)::close(death_output_fd);
    (void)::close(death_error_fd);
  }
  (void)write_all(status_fd, "S");
  try {
    call(callable);
  } catch (abi::__forced_unwind&) {
    throw;
  } catch (...) {
    CurrentException thrown = take_current_exception();
    std::string text = "T";
    text += thrown.message ? *thrown.message : "a value of type `" + thrown.type_name + "`";
    flush_streams();
    (void)write_all(status_fd, text);
    ::_exit(1);
  }
  flush_streams();
  (void)write_all(status_fd, "R");
  ::_exit(1);
}

DeathEnd fork_death_child(void (*call)(void*), void* callable) {
  ChildPipes pipes;
  if (const std::error_code error = pipes.make()) return not_started(describe_error(error));
  flush_streams();
  const pid_t pid = ::fork();
  if (pid < 0) return not_started("fork: " + describe_error(last_error()));
  if (pid == 0) {
    (void)::setpgid(0, 0);
    (void)::dup2(pipes.output.write.get(), STDOUT_FILENO);
    (void)::dup2(pipes.error.write.get(), STDERR_FILENO);
    // The status pipe stays where it is: a descriptor the case opened keeps
    // its number for the callable.
    run_as_death_child(call, callable, pipes.status.write.get(), false);
  }
  // Both sides set the group, so that it is the child's before either goes on.
  (void)::setpgid(pid, pid);
  return wait_for_child(pid, pipes, false);
}

DeathEnd respawn_death_child(const DeathRespawn& respawn, const TestEntry& entry, std::size_t index) {
  const std::string root = temporary_root();
  Expected<PrivateDirectory> directory = PrivateDirectory::make(root, "gild-death-");
  if (!directory)
    return not_started("cannot make a directory in " + root + ": " + describe_error(directory.error()));
  std::optional<std::string> request = respawn.request(entry, directory->path());
  if (!request) return not_started("the run cannot start this case again");

  ChildPipes pipes;
  if (const std::error_code error = pipes.make()) return not_started(describe_error(error));
  SpawnActions actions;
  ::posix_spawn_file_actions_addopen(actions.get(), STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  ::posix_spawn_file_actions_addopen(actions.get(), STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  ::posix_spawn_file_actions_addopen(actions.get(), STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  ::posix_spawn_file_actions_adddup2(actions.get(), pipes.status.write.get(), death_status_fd);
  ::posix_spawn_file_actions_adddup2(actions.get(), pipes.output.write.get(), death_output_fd);
  ::posix_spawn_file_actions_adddup2(actions.get(), pipes.error.write.get(), death_error_fd);
  SpawnAttributes attributes;
  ::posix_spawnattr_setflags(attributes.get(),
                             POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  ::posix_spawnattr_setpgroup(attributes.get(), 0);
  sigset_t none;
  sigemptyset(&none);
  ::posix_spawnattr_setsigmask(attributes.get(), &none);
  sigset_t defaults;
  sigemptyset(&defaults);
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) sigaddset(&defaults, signal_number);
  ::posix_spawnattr_setsigdefault(attributes.get(), &defaults);

  std::vector<std::string> arguments = respawn.arguments;
  std::vector<std::string> environment = respawn.environment;
  environment.push_back(std::move(*request));
  environment.push_back(std::string(death_check_variable) + "=" + std::to_string(index));
  const std::vector<char*> argv = pointers_to(arguments);
  const std::vector<char*> envp = pointers_to(environment);
  pid_t pid = 0;
  const int spawned =
      ::posix_spawn(&pid, "/proc/self/exe", actions.get(), attributes.get(), argv.data(), envp.data());
  if (spawned != 0) return not_started("posix_spawn: " + describe_error({spawned, std::system_category()}));
  DeathEnd end = wait_for_child(pid, pipes, true);
  (void)directory->remove();
  return end;
}

}  // namespace gild::detail
