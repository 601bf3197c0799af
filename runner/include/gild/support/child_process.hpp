#pragma once
// A started child process with the reading ends of its output pipes. Whoever
// holds it must let the child finish: the destructor closes the pipes, then
// waits, so no child is left unreaped on any way out.
//
// The child leads a process group of its own, and until it is reaped a
// clean-up is registered that kills that whole group: when the process ends
// under a running case (gild::run_cleanups), the tool goes, and with it what
// it started (the shell's pipeline, background processes). A child that has
// ended can be kept unreaped a while (EndedChild), so that its group can
// still be told apart from one that got the number later.

#include <sys/types.h>

#include "gild/cleanup.hpp"
#include "gild/expected.hpp"
#include "gild/support/process.hpp"
#include "gild/unique_fd.hpp"

namespace gild::support {

// A descriptor that polls readable once the process `pid` has ended, and that
// names it and no other even after its pid is given to another process; an
// empty one when it cannot be opened.
gild::detail::UniqueFd open_exit_descriptor(pid_t pid);

// A child that has ended but is not reaped yet. Its zombie keeps its pid, and
// with it the id of the process group it led, from going to another process,
// so that signals to the group reach only what the child left in it. Going,
// it drops the kill clean-up and reaps the child.
class EndedChild {
 public:
  EndedChild(pid_t pid, int status, gild::detail::UniqueFd exit_fd,
             gild::CleanupRegistration kill_at_exit) noexcept;
  EndedChild(EndedChild&& other) noexcept;
  EndedChild& operator=(EndedChild&& other) noexcept;
  EndedChild(const EndedChild&) = delete;
  EndedChild& operator=(const EndedChild&) = delete;
  ~EndedChild() { reap(); }

  // The group the child led: its pid.
  pid_t group() const noexcept { return pid_; }
  // The exit status, or -1 when the child ended by a signal.
  int status() const noexcept { return status_; }

  // Whether the zombie is still there. Not once something else in the process
  // has reaped it (a wait for any child, SIGCHLD ignored): the group's id
  // may then be another's, and must not be signalled.
  bool holds_group() const noexcept;

  // Drops the clean-up, then reaps the child; at once, since it has ended.
  void reap() noexcept;
  // Lets go of the child without reaping it: in a forked copy of the
  // process, whose child it is not.
  void forget() noexcept;

 private:
  pid_t pid_;
  int status_;
  gild::detail::UniqueFd exit_fd_;
  gild::CleanupRegistration kill_at_exit_;
};

struct ChildHandles {
  pid_t pid = -1;
  gild::detail::UniqueFd exit_fd;  // readable once the child has ended; none when it could not be opened
  gild::detail::UniqueFd stdout_read;
  gild::detail::UniqueFd stderr_read;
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

  // Closes the pipes and waits for the exit, but leaves the child unreaped
  // for the caller, with the kill clean-up still registered. On an error the
  // child is reaped.
  gild::Expected<EndedChild> wait_unreaped();

 private:
  struct Unregistered {};
  ChildProcess(ChildHandles handles, Unregistered) noexcept;

  pid_t pid_;
  gild::detail::UniqueFd exit_fd_;
  gild::detail::UniqueFd stdout_read_;
  gild::detail::UniqueFd stderr_read_;
  gild::CleanupRegistration kill_at_exit_;
};

// Starts the command with standard input a pipe whose writing end is already
// closed, and standard output and error on pipes.
gild::Expected<ChildProcess> spawn_child(const Command& command);

}  // namespace gild::support
