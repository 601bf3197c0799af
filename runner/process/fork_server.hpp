#pragma once
// A small single-threaded process, forked from the run's process before it
// starts a thread of its own, from which each isolated case's process is
// forked in turn: a case's process then starts past the loader and the
// static initialisers, with the table already in memory, for about what a
// fork costs.
//
// The server reads requests on a socket of its own: the variables to put
// into the new process's environment, a socket for that one case and,
// unless the case writes to the console, the descriptor that becomes its
// standard output and error. It forks, puts the new process in a group of
// its own, answers with its pid, and keeps it unreaped until the runner,
// which has watched it end through its pidfd and ended what it left
// running, asks for its wait status: until then neither its pid nor its
// group's id can be reused. The new process runs the body the server was
// started with and exits with the status the body returns.
//
// The server ends when the run's process closes its socket, or dies with it.

#include <sys/types.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gild/expected.hpp"
#include "gild/unique_fd.hpp"

namespace gild {

class ForkServer {
 public:
  // Runs in each forked process once its variables are set and the start
  // environment is taken again; returns its exit status.
  using Body = std::function<int()>;

  // Why no server can be had, as the end of a warning line, or the server.
  static Expected<std::shared_ptr<ForkServer>, std::string> start(const Body& body);

  ForkServer(const ForkServer&) = delete;
  ForkServer& operator=(const ForkServer&) = delete;
  ~ForkServer();

  struct Forked {
    pid_t pid = 0;
    detail::UniqueFd channel;  // to the server, for this process alone
  };
  // A new process with `variables` ("NAME=value" each) set, writing to
  // `output_fd`, or to the console when it is -1; the error is the
  // server's or the socket's.
  Expected<Forked> fork_process(const std::vector<std::string>& variables, int output_fd);
  // The wait status of the ended `forked`, which the server reaps now.
  static Expected<int> reap(Forked& forked);

  ForkServer(pid_t pid, detail::UniqueFd control, pid_t owner) noexcept
      : pid_(pid), control_(std::move(control)), owner_(owner) {}

 private:
  pid_t pid_;
  detail::UniqueFd control_;
  pid_t owner_;  // the process that started it: a forked copy leaves it be
};

// False where a build can never have a server (ThreadSanitizer's).
bool fork_server_in_this_build() noexcept;

// The server the cases of this run start their processes from, if any.
// Set on the main thread before the first case starts.
void set_case_fork_server(std::shared_ptr<ForkServer> server);
std::shared_ptr<ForkServer> case_fork_server();

}  // namespace gild
