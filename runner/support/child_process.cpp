#include "gild/support/child_process.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "gild/eintr.hpp"
#include "gild/error.hpp"
#include "gild/start_environment.hpp"
#include "gild/support/closed_descriptors.hpp"

namespace gild::support {
namespace {

struct Pipe {
  gild::detail::UniqueFd read_end;
  gild::detail::UniqueFd write_end;
};

// Close-on-exec, so that a child started by another case's thread at the
// same moment never inherits this pipe and holds it open.
gild::Expected<Pipe> make_pipe() {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return gild::last_system_error();
  return Pipe{gild::detail::UniqueFd(fds[0]), gild::detail::UniqueFd(fds[1])};
}

class FileActions {
 public:
  FileActions() { error_ = ::posix_spawn_file_actions_init(&actions_); }
  ~FileActions() {
    if (error_ == 0) ::posix_spawn_file_actions_destroy(&actions_);
  }
  FileActions(const FileActions&) = delete;
  FileActions& operator=(const FileActions&) = delete;

  int init_error() const noexcept { return error_; }
  int dup2(int from, int to) { return ::posix_spawn_file_actions_adddup2(&actions_, from, to); }
  const posix_spawn_file_actions_t* get() const noexcept { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_{};
  int error_ = 0;
};

// The child starts with no signal blocked and SIGPIPE at its default, whatever
// the calling thread has set up for itself, in a new process group that it
// leads.
class SpawnAttributes {
 public:
  SpawnAttributes() { error_ = ::posix_spawnattr_init(&attributes_); }
  ~SpawnAttributes() {
    if (error_ == 0) ::posix_spawnattr_destroy(&attributes_);
  }
  SpawnAttributes(const SpawnAttributes&) = delete;
  SpawnAttributes& operator=(const SpawnAttributes&) = delete;

  int setup() {
    if (error_ != 0) return error_;
    sigset_t none;
    sigset_t pipe_signal;
    sigemptyset(&none);
    sigemptyset(&pipe_signal);
    sigaddset(&pipe_signal, SIGPIPE);
    if (const int error = ::posix_spawnattr_setsigmask(&attributes_, &none)) return error;
    if (const int error = ::posix_spawnattr_setsigdefault(&attributes_, &pipe_signal)) return error;
    if (const int error = ::posix_spawnattr_setpgroup(&attributes_, 0)) return error;
    return ::posix_spawnattr_setflags(&attributes_,
                                      POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
  }
  const posix_spawnattr_t* get() const noexcept { return &attributes_; }

 private:
  posix_spawnattr_t attributes_{};
  int error_ = 0;
};

// The null-terminated pointer array that exec wants; points into `strings`.
std::vector<char*> pointer_array(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  pointers.reserve(strings.size() + 1);
  for (std::string& text : strings) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

// The child's environment: the run's start environment with `extra` on top.
// The inherited entries are pointed at where the shared copy holds them
// rather than copied for every child.
class ChildEnvironment {
 public:
  explicit ChildEnvironment(const std::vector<EnvVar>& extra)
      : inherited_(gild::detail::start_environment_entries()) {
    for (const EnvVar& var : extra) extra_.push_back(var.name + "=" + var.value);
    pointers_.reserve(inherited_->size() + extra_.size() + 1);
    for (const std::string& entry : *inherited_) {
      const std::string_view name = std::string_view(entry).substr(0, entry.find('='));
      bool replaced = false;
      for (const EnvVar& var : extra) replaced = replaced || var.name == name;
      // exec reads the entries and never writes them.
      if (!replaced) pointers_.push_back(const_cast<char*>(entry.c_str()));
    }
    for (std::string& entry : extra_) pointers_.push_back(entry.data());
    pointers_.push_back(nullptr);
  }

  char* const* get() const noexcept { return pointers_.data(); }

 private:
  std::shared_ptr<const std::vector<std::string>> inherited_;
  std::vector<std::string> extra_;
  std::vector<char*> pointers_;
};

// Waits until the child has ended but leaves it unreaped, so that its pid
// (and with it the group's id) cannot be given to another process while the
// kill clean-up may still use it. The status, or the error of the wait.
gild::Expected<int> wait_for_end(pid_t pid) {
  siginfo_t ended{};
  if (gild::detail::retry_on_eintr(
          [&] { return ::waitid(P_PID, static_cast<id_t>(pid), &ended, WEXITED | WNOWAIT); }) != 0) {
    return gild::last_system_error();
  }
  return ended.si_code == CLD_EXITED ? ended.si_status : -1;
}

}  // namespace

// Called through syscall(2): the C library's declaration lacks C linkage for
// C++ callers.
gild::detail::UniqueFd open_exit_descriptor(pid_t pid) {
  return gild::detail::UniqueFd(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
}

EndedChild::EndedChild(pid_t pid, int status, gild::detail::UniqueFd exit_fd,
                       gild::CleanupRegistration kill_at_exit) noexcept
    : pid_(pid), status_(status), exit_fd_(std::move(exit_fd)), kill_at_exit_(std::move(kill_at_exit)) {}

EndedChild::EndedChild(EndedChild&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)), status_(other.status_), exit_fd_(std::move(other.exit_fd_)),
      kill_at_exit_(std::move(other.kill_at_exit_)) {}

EndedChild& EndedChild::operator=(EndedChild&& other) noexcept {
  if (this != &other) {
    reap();
    pid_ = std::exchange(other.pid_, -1);
    status_ = other.status_;
    exit_fd_ = std::move(other.exit_fd_);
    kill_at_exit_ = std::move(other.kill_at_exit_);
  }
  return *this;
}

bool EndedChild::holds_group() const noexcept {
  if (pid_ <= 0) return false;
  siginfo_t found{};
  // Through the exit descriptor when there is one: it names this child even
  // if another child of the process has its pid by now.
  const int waited =
      exit_fd_ ? ::waitid(P_PIDFD, static_cast<id_t>(exit_fd_.get()), &found, WEXITED | WNOWAIT | WNOHANG)
               : ::waitid(P_PID, static_cast<id_t>(pid_), &found, WEXITED | WNOWAIT | WNOHANG);
  return waited == 0 && found.si_pid == pid_;
}

void EndedChild::reap() noexcept {
  if (pid_ <= 0) return;
  kill_at_exit_.release();
  siginfo_t reaped{};
  const bool by_descriptor =
      exit_fd_ && (gild::detail::retry_on_eintr([&] {
                     return ::waitid(P_PIDFD, static_cast<id_t>(exit_fd_.get()), &reaped, WEXITED);
                   }) == 0 ||
                   errno != EINVAL);  // EINVAL: a kernel that has pidfds but cannot wait on them
  if (!by_descriptor) {
    // Never a wait that could block on another child that got the pid after
    // something else reaped this one.
    static_cast<void>(gild::detail::retry_on_eintr([&] { return ::waitpid(pid_, nullptr, WNOHANG); }));
  }
  pid_ = -1;
  exit_fd_.reset();
  note_descriptors_closed();
}

void EndedChild::forget() noexcept {
  pid_ = -1;
  exit_fd_.reset();
  kill_at_exit_.release();
}

// Registered in the body of a delegating constructor: should registering
// throw, the object is complete already and its destructor still waits.
ChildProcess::ChildProcess(ChildHandles handles) : ChildProcess(std::move(handles), Unregistered{}) {
  kill_at_exit_ = gild::register_cleanup([group = pid_] { ::kill(-group, SIGKILL); });
}

ChildProcess::ChildProcess(ChildHandles handles, Unregistered) noexcept
    : pid_(handles.pid), exit_fd_(std::move(handles.exit_fd)), stdout_read_(std::move(handles.stdout_read)),
      stderr_read_(std::move(handles.stderr_read)) {}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)), exit_fd_(std::move(other.exit_fd_)),
      stdout_read_(std::move(other.stdout_read_)), stderr_read_(std::move(other.stderr_read_)),
      kill_at_exit_(std::move(other.kill_at_exit_)) {}

ChildProcess::~ChildProcess() {
  if (pid_ <= 0) return;
  static_cast<void>(wait());
}

gild::Expected<int> ChildProcess::wait() {
  gild::Expected<EndedChild> ended = wait_unreaped();
  if (!ended) return ended.error();
  return ended->status();
}

gild::Expected<EndedChild> ChildProcess::wait_unreaped() {
  stdout_read_.reset();
  stderr_read_.reset();
  note_descriptors_closed();
  const pid_t pid = std::exchange(pid_, -1);
  const gild::Expected<int> status = wait_for_end(pid);
  EndedChild ended(pid, status ? *status : -1, std::move(exit_fd_), std::move(kill_at_exit_));
  if (!status) return status.error();  // reaped as `ended` goes
  return ended;
}

gild::Expected<ChildProcess> spawn_child(const Command& command) {
  // Whatever way this ends, the pipe ends not handed to the caller are closed
  // by then: a case short of descriptors may use them.
  const NoteClosesAtScopeEnd closes_noted;
  auto input = make_pipe();
  if (!input) return input.error();
  auto output = make_pipe();
  if (!output) return output.error();
  auto errors = make_pipe();
  if (!errors) return errors.error();

  FileActions actions;
  if (actions.init_error() != 0) return gild::system_error_code(actions.init_error());
  for (const auto& [from, to] :
       {std::pair{input->read_end.get(), STDIN_FILENO}, std::pair{output->write_end.get(), STDOUT_FILENO},
        std::pair{errors->write_end.get(), STDERR_FILENO}}) {
    if (const int error = actions.dup2(from, to)) return gild::system_error_code(error);
  }
  // Every pipe end is close-on-exec, so the child keeps only its three
  // standard descriptors: no close actions, which would each cost the child a
  // system call and the C library a limit lookup.
  SpawnAttributes attributes;
  if (const int error = attributes.setup()) return gild::system_error_code(error);

  std::vector<std::string> argv_strings{command.program};
  argv_strings.insert(argv_strings.end(), command.args.begin(), command.args.end());
  const ChildEnvironment environment(command.env);
  const std::vector<char*> argv = pointer_array(argv_strings);

  ChildHandles handles;
  const auto spawn = command.search_path ? ::posix_spawnp : ::posix_spawn;
  if (const int error = spawn(&handles.pid, command.program.c_str(), actions.get(), attributes.get(),
                              argv.data(), environment.get())) {
    return gild::system_error_code(error);
  }
  // The child's input reads end of input at once, and its outputs reach end
  // of file when the child is done. Closed before the exit descriptor is
  // opened, so that a process short of descriptors has room for it.
  input->read_end.reset();
  input->write_end.reset();
  output->write_end.reset();
  errors->write_end.reset();
  handles.stdout_read = std::move(output->read_end);
  handles.stderr_read = std::move(errors->read_end);
  // Without it (no descriptor left) the pipes are read to their end instead.
  handles.exit_fd = open_exit_descriptor(handles.pid);
  return ChildProcess(std::move(handles));
}

}  // namespace gild::support
