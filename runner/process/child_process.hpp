#pragma once
// One run of an isolated case's process, from posix_spawn to its reaping:
// the same executable in a process group of its own, its standard output
// and error sent to a pipe (or left on the console), a second pipe for its
// record on a fixed descriptor, and a hard limit on its time after which the
// group gets SIGTERM and, a grace later, SIGKILL.

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "gild/expected.hpp"
#include "process/child_groups.hpp"

namespace gild {

// The descriptor on which the child finds its record's pipe.
inline constexpr int child_record_fd = 3;

struct ChildRequest {
  const std::vector<std::string>* arguments = nullptr;    // program name first
  const std::vector<std::string>* environment = nullptr;  // "NAME=value" each
  std::string extra_variable;                             // "NAME=value", added
  bool capture_output = true;
  std::optional<std::chrono::nanoseconds> time_limit;
};

struct ChildEnd {
  std::string output;      // standard output and error, interleaved as written
  std::string record;      // what the child wrote to its record descriptor
  int wait_status = 0;     // as waitpid reports it
  bool timed_out = false;  // the child outlived its limit and was ended
};

// Runs the child to its end; the error is posix_spawn's or a pipe's.
Expected<ChildEnd> run_child_process(const ChildRequest& request, ChildGroups& groups);

// "was killed by signal 11 (SIGSEGV)" or "exited with status 3".
std::string wait_status_text(int wait_status);

}  // namespace gild
