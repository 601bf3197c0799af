#pragma once
// A started child process with the reading ends of its output pipes. Whoever
// holds it must let the child finish: the destructor closes the pipes, then
// waits, so no child is left unreaped on any way out.

#include <sys/types.h>

#include "gild/expected.hpp"
#include "golden_support/process.hpp"
#include "golden_support/unique_fd.hpp"

namespace golden {

class ChildProcess {
 public:
  ChildProcess(pid_t pid, UniqueFd stdout_read, UniqueFd stderr_read) noexcept
      : pid_(pid), stdout_read_(std::move(stdout_read)), stderr_read_(std::move(stderr_read)) {}
  ChildProcess(ChildProcess&& other) noexcept;
  ChildProcess& operator=(ChildProcess&&) = delete;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ~ChildProcess();

  int stdout_fd() const noexcept { return stdout_read_.get(); }
  int stderr_fd() const noexcept { return stderr_read_.get(); }

  // Closes the pipes and waits for the exit: the exit status, or -1 when the
  // process ended by a signal.
  gild::Expected<int> wait();

 private:
  pid_t pid_;
  UniqueFd stdout_read_;
  UniqueFd stderr_read_;
};

// Starts the command with standard input a pipe whose writing end is already
// closed, and standard output and error on pipes.
gild::Expected<ChildProcess> spawn_child(const Command& command);

}  // namespace golden
