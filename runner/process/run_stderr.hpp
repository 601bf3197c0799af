#pragma once
// The process of one isolated case keeps what its case writes for the run's
// standard error (gild/run_stderr.hpp), for its record to carry to the run's
// process.

#include <string>

#include "gild/run_stderr.hpp"

namespace gild {

// From now on this process keeps such text instead of writing it.
void keep_run_stderr() noexcept;
// What was kept since, emptied.
std::string take_kept_run_stderr();

}  // namespace gild
