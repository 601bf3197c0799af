#pragma once
// The cases running at this moment, process-wide. Each case's thread enters
// its case for as long as the case function runs; the paths that end the
// process under a run (exit() during a run) read the list to say which cases
// were cut short and to show what they had printed.

#include <string>
#include <string_view>
#include <vector>

#include "process/capture.hpp"

namespace gild {

// Enters one case in the list for the object's lifetime. `name` and
// `buffer` must outlive it; `buffer` may be null (no capture).
class RunningCase {
 public:
  RunningCase(std::string_view name, const CaptureBuffer* buffer) noexcept;
  RunningCase(const RunningCase&) = delete;
  RunningCase& operator=(const RunningCase&) = delete;
  ~RunningCase();

 private:
  friend struct RunningCaseList;
  std::string_view name_;
  const CaptureBuffer* buffer_;
  RunningCase* before_ = nullptr;
  RunningCase* after_ = nullptr;
  const RunningCase* outer_on_thread_;  // a run nested inside a case
};

struct RunningCaseCopy {
  std::string name;
  std::string output;      // what it captured so far; empty without capture
  bool on_calling_thread;  // the innermost case of the calling thread
};

// The running cases in the order they started, copied under the list's lock.
std::vector<RunningCaseCopy> running_cases();

}  // namespace gild
