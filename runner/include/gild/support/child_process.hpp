#pragma once
// A started child process with the reading ends of its output pipes. Whoever
// holds it must let the child finish: the destructor closes the pipes, then
// waits, so no child is left unreaped on any way out.
//
// The child leads a process group of its own, and until it is reaped a
// clean-up is registered that kills that whole group: when the process ends
// under a running case (gild::run_cleanups), the tool goes, and with it what
// it started (the shell's pipeline, background processes).

#include <sys/types.h>

#include "gild/cleanup.hpp"
#include "gild/expected.hpp"
#include "gild/support/process.hpp"
#include "gild/unique_fd.hpp"

namespace gild::support {

struct ChildHandles {
  pid_t pid = -1;
  gild::UniqueFd exit_fd;  // readable once the child has ended; none when it could not be opened
  gild::UniqueFd stdout_read;
  gild::UniqueFd stderr_read;
};

class ChildProcess {
 public:
  explicit ChildProcess(ChildHandles handles);
  ChildProcess(ChildProcess&& other) noexcept;
  ChildProcess& operator=(ChildProcess&&) = delete;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ~ChildProcess();

  int stdout_fd() const noexcept { return stdout_read_.get(); }
  int stderr_fd() const noexcept { return stderr_read_.get(); }
  // A descriptor that polls readable once the child has ended, or -1.
  int exit_fd() const noexcept { return exit_fd_.get(); }

  // Closes the pipes and waits for the exit: the exit status, or -1 when the
  // process ended by a signal.
  gild::Expected<int> wait();

 private:
  struct Unregistered {};
  ChildProcess(ChildHandles handles, Unregistered) noexcept;

  pid_t pid_;
  gild::UniqueFd exit_fd_;
  gild::UniqueFd stdout_read_;
  gild::UniqueFd stderr_read_;
  gild::CleanupRegistration kill_at_exit_;
};

// Starts the command with standard input a pipe whose writing end is already
// closed, and standard output and error on pipes.
gild::Expected<ChildProcess> spawn_child(const Command& command);

}  // namespace gild::support
