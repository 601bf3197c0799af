#pragma once
// The session's side of the execution loop: every event of a run reaches the
// ReportDriver, which alone touches the tally, the log file and the reporter
// while the loop runs. It drives any of the four report formats.

#include <string>
#include <string_view>
#include <system_error>

#include "case/outcome.hpp"
#include "gild/entry.hpp"
#include "report/log_file.hpp"
#include "report/reporter.hpp"
#include "report/run_tally.hpp"
#include "session/run_loop.hpp"

namespace gild {

class ReportDriver {
 public:
  ReportDriver(Reporter& reporter, LogFile* log, bool show_output);

  // A finished case: its log line, then test_finished, then the tally. An
  // error ends the handling at once (no later step) and is kept.
  std::error_code handle(RunEvent&& event);

  // The error that ended the run; none while all went well.
  std::error_code error() const noexcept { return error_; }
  RunTally& tally() noexcept { return tally_; }

 private:
  std::error_code dispatch(RunEvent&& event);
  std::error_code case_finished(FinishedTest&& record);

  Reporter& reporter_;
  LogFile* log_;
  RunTally tally_;
  std::error_code error_;
};

// The log file's line for a finished case, newline included:
// "<outcome word> <name>[ <time>]".
std::string log_line(const FinishedTest& record);

// The log file's line for a listed entry: "<kind word> <name>\n".
std::string listing_log_line(const TestEntry& entry, std::string_view kind_word);

}  // namespace gild
