#pragma once
// The console driver of a run: the only owner of the tally, the log file and
// the reporter while the execution loop runs.

#include <cstddef>
#include <span>
#include <string>
#include <system_error>

#include "gild/entry.hpp"
#include "gild/expected.hpp"
#include "log_file.hpp"
#include "outcome.hpp"
#include "reporter.hpp"
#include "run_loop.hpp"
#include "settings.hpp"

namespace gild {

// The log file's line for a finished case, newline included.
std::string log_line(const FinishedTest& record);

class ConsoleDriver {
 public:
  ConsoleDriver(Reporter& reporter, LogFile* log, bool show_output);

  std::error_code handle(RunEvent&& event);
  RunTally& tally() noexcept { return tally_; }

 private:
  std::error_code case_finished(FinishedTest&& record);

  Reporter& reporter_;
  LogFile* log_;
  RunTally tally_;
};

struct RunEnd {
  Expected<bool> succeeded;    // the reporter's verdict, or the I/O error
  std::size_t abandoned = 0;   // workers still running
};

// Drives one run through `reporter` once the reporter and the log exist:
// loop, run time, the tally check, run_finished.
RunEnd drive_run(const RunSettings& settings, std::span<const TestEntry> entries, Reporter& reporter,
                 LogFile* log, const LoopConfig& config);

}  // namespace gild
