#pragma once
// For the unit tests of what tools leave running: this process adopts the
// orphans of the tools it starts, so that a test can wait for them and learn
// how they ended.

#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/types.h>
#include <sys/wait.h>

#include "gild/eintr.hpp"

namespace golden_testing {

// Orphans of the tool's shell become this process's children while it lives.
class AdoptOrphans {
 public:
  AdoptOrphans() { EXPECT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0); }
  AdoptOrphans(const AdoptOrphans&) = delete;
  AdoptOrphans& operator=(const AdoptOrphans&) = delete;
  ~AdoptOrphans() { ::prctl(PR_SET_CHILD_SUBREAPER, 0); }
};

// The signal that ended an adopted process, or 0 when it did not end by one.
inline int ending_signal(pid_t pid) {
  int status = 0;
  if (gild::detail::retry_on_eintr([&] { return ::waitpid(pid, &status, 0); }) < 0) return 0;
  return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
}

}  // namespace golden_testing
