#pragma once
// One run of an isolated case's process, from its start (posix_spawn, or a
// fork of the fork server) to its reaping:
// the same executable in a process group of its own, its standard output
// and error sent to a pipe (or left on the console), and a hard limit on its
// time after which the process and its group get SIGTERM and, a grace
// later, SIGKILL. The runner waits for the process itself (its pidfd), never
// for the end of the pipe, which whatever the process forks holds open too.
// Once it has ended, what it left running is ended as well
// (ChildGroups::sweep_after, then SIGKILL to its group while its zombie still
// holds the group's id) before it is reaped. Every wait after a kill is
// bounded.

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "gild/expected.hpp"
#include "process/child_groups.hpp"
#include "process/fork_server.hpp"
#include "process/leftover_processes.hpp"

namespace gild {

struct ChildRequest {
  const std::vector<std::string>* arguments = nullptr;    // program name first
  const std::vector<std::string>* environment = nullptr;  // "NAME=value" each
  std::vector<std::string> extra_variables;               // "NAME=value" each, added
  bool capture_output = true;
  std::optional<std::chrono::nanoseconds> time_limit;
  // Where the process is forked from instead of spawned, when there is one:
  // then it gets extra_variables set in the server's environment, which was
  // the run's at its start, and `arguments` and `environment` go unused. A
  // server that cannot fork it leaves it to the spawn.
  ForkServer* fork_server = nullptr;
};

struct ChildEnd {
  std::string output;                   // standard output and error, interleaved as written
  int wait_status = 0;                  // as waitpid reports it
  bool timed_out = false;               // the child outlived its limit and was ended
  bool ended = true;                    // false: not even SIGKILL ended it in time; it stays unreaped
  std::vector<EndedProcess> leftovers;  // what it left running, ended after it
};

// Runs the child to its end; the error is posix_spawn's, a pipe's or the
// pidfd's.
Expected<ChildEnd> run_child_process(const ChildRequest& request, ChildGroups& groups);

// "was killed by signal 11 (SIGSEGV)" or "exited with status 3".
std::string wait_status_text(int wait_status);

}  // namespace gild
