/*
 * Starts a program with its standard streams on three pipes and hands back an object that owns the
 * process and the read ends of its output and error pipes. spawn_child prepares pipes, descriptor
 * actions, signal attributes, arguments and environment first, so a failure in any of them returns
 * before a process exists. The caller reads the outputs and then calls wait once, which closes
 * them and yields the exit code. If wait was not called, the destructor reaps the child, so
 * dropping the object can block until the child ends.
 */
#include "golden_support/child_process.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

extern char** environ;

namespace golden {
namespace {

std::error_code os_error(int code) { return {code, std::system_category()}; }

struct Pipe {
  UniqueFd read_end;
  UniqueFd write_end;
};

// Close-on-exec, so that a child started by another case's thread at the
// same moment never inherits this pipe and holds it open.
gild::Expected<Pipe> make_pipe() {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return os_error(errno);
  return Pipe{UniqueFd(fds[0]), UniqueFd(fds[1])};
}

class FileActions {
 public:
  // A constructor cannot return the error, so it is kept for init_error, which must be checked
  // before any action is added. The destructor destroys the actions only if this succeeded.
  FileActions() { error_ = ::posix_spawn_file_actions_init(&actions_); }
  ~FileActions() {
    if (error_ == 0) ::posix_spawn_file_actions_destroy(&actions_);
  }
  // A copy would share the underlying actions and destroy them a second time.
  FileActions(const FileActions&) = delete;
  FileActions& operator=(const FileActions&) = delete;

  int init_error() const noexcept { return error_; }
  int dup2(int from, int to) { return ::posix_spawn_file_actions_adddup2(&actions_, from, to); }
  int close(int fd) { return ::posix_spawn_file_actions_addclose(&actions_, fd); }
  const posix_spawn_file_actions_t* get() const noexcept { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_{};
  int error_ = 0;
};

// The child starts with no signal blocked and SIGPIPE at its default, whatever
// the calling thread has set up for itself.
class SpawnAttributes {
 public:
  SpawnAttributes() { error_ = ::posix_spawnattr_init(&attributes_); }
  ~SpawnAttributes() {
    if (error_ == 0) ::posix_spawnattr_destroy(&attributes_);
  }
  SpawnAttributes(const SpawnAttributes&) = delete;
  SpawnAttributes& operator=(const SpawnAttributes&) = delete;

  int setup() {
    // Attributes whose initialisation failed must not be touched, so that error is passed on
    // first.
    if (error_ != 0) return error_;
    sigset_t none;
    sigset_t pipe_signal;
    sigemptyset(&none);
    sigemptyset(&pipe_signal);
    sigaddset(&pipe_signal, SIGPIPE);
    if (const int error = ::posix_spawnattr_setsigmask(&attributes_, &none)) return error;
    if (const int error = ::posix_spawnattr_setsigdefault(&attributes_, &pipe_signal)) return error;
    // The mask and the default set stored above have no effect on the child unless these two flags
    // are set.
    return ::posix_spawnattr_setflags(&attributes_, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  }
  const posix_spawnattr_t* get() const noexcept { return &attributes_; }

 private:
  posix_spawnattr_t attributes_{};
  int error_ = 0;
};

// Inherited entries come first, except those whose name appears in `extra`, which is appended
// afterwards. With A=1 and B=2 inherited and A=3 in `extra`, the child gets B=2, A=3. Dropping the
// old entry matters because with two entries for a name, which one a program sees is up to its
// lookup.
std::vector<std::string> child_environment(const std::vector<EnvVar>& extra) {
  std::vector<std::string> entries;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view text(*entry);
    const std::string_view name = text.substr(0, text.find('='));
    bool replaced = false;
    for (const EnvVar& var : extra) replaced = replaced || var.name == name;
    if (!replaced) entries.emplace_back(text);
  }
  for (const EnvVar& var : extra) entries.push_back(var.name + "=" + var.value);
  return entries;
}

// The null-terminated pointer array that exec wants; points into `strings`.
std::vector<char*> pointer_array(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  pointers.reserve(strings.size() + 1);
  // The strings must outlive the array and must not be moved or changed meanwhile: a short string
  // may keep its characters inside the object itself.
  for (std::string& text : strings) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

// The source is left with -1, which makes its destructor return at once, so only one object reaps
// the child.
ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)),
      stdout_read_(std::move(other.stdout_read_)),
      stderr_read_(std::move(other.stderr_read_)) {}

ChildProcess::~ChildProcess() {
  if (pid_ <= 0) return;
  // Closing the read ends before waiting keeps a child that is blocked on a full pipe from hanging
  // both processes: its write now fails or raises SIGPIPE.
  stdout_read_.reset();
  stderr_read_.reset();
  int status = 0;
  while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
  }
}

gild::Expected<int> ChildProcess::wait() {
  // Output not read by now is lost. As in the destructor, the pipes must close before the wait, or
  // a child with more to write might never exit.
  stdout_read_.reset();
  stderr_read_.reset();
  int status = 0;
  while (::waitpid(pid_, &status, 0) < 0) {
    if (errno != EINTR) return os_error(errno);
  }
  // Once reaped, the process id may be given to another process, so it is forgotten here and the
  // destructor has nothing left to do. On the error return above it is kept.
  pid_ = -1;
  // An exit code lies between 0 and 255, so -1 unambiguously means that the child did not exit
  // normally, for instance because a signal killed it.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

gild::Expected<ChildProcess> spawn_child(const Command& command) {
  auto input = make_pipe();
  if (!input) return input.error();
  auto output = make_pipe();
  if (!output) return output.error();
  auto errors = make_pipe();
  if (!errors) return errors.error();

  FileActions actions;
  if (actions.init_error() != 0) return os_error(actions.init_error());
  // The child performs the actions in the order they are added, so the copies onto the standard
  // streams must come before the closes of the originals.
  for (const auto& [from, to] : {std::pair{input->read_end.get(), STDIN_FILENO},
                                 std::pair{output->write_end.get(), STDOUT_FILENO},
                                 std::pair{errors->write_end.get(), STDERR_FILENO}}) {
    if (const int error = actions.dup2(from, to)) return os_error(error);
  }
  for (const int unused : {input->read_end.get(), input->write_end.get(), output->read_end.get(),
                           output->write_end.get(), errors->read_end.get(), errors->write_end.get()}) {
    if (unused <= STDERR_FILENO) continue;  // already a dup2 target; close-on-exec covers the rest
    if (const int error = actions.close(unused)) return os_error(error);
  }
  SpawnAttributes attributes;
  if (const int error = attributes.setup()) return os_error(error);

  // By convention the first argument is the program itself, followed by the command's own
  // arguments.
  std::vector<std::string> argv_strings{command.program};
  argv_strings.insert(argv_strings.end(), command.args.begin(), command.args.end());
  std::vector<std::string> env_strings = child_environment(command.env);
  const std::vector<char*> argv = pointer_array(argv_strings);
  const std::vector<char*> envp = pointer_array(env_strings);

  pid_t pid = -1;
  const auto spawn = command.search_path ? ::posix_spawnp : ::posix_spawn;
  // The spawn functions return the error number instead of setting errno, so the result itself
  // goes into os_error.
  if (const int error = spawn(&pid, command.program.c_str(), actions.get(), attributes.get(),
                              argv.data(), envp.data())) {
    return os_error(error);
  }
  // The pipes' other ends close here: the child's input reads end of input at
  // once, and its outputs reach end of file when the child is done.
  return ChildProcess(pid, std::move(output->read_end), std::move(errors->read_end));
}

}  // namespace golden
