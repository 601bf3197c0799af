#pragma once
// The session's side of the execution loop: every event of a run reaches the
// ReportDriver, which alone touches the tally and the reporter while the loop
// runs. It drives any of the four report formats, and whatever files stand
// beside the format's reporter behind a fan-out (run_reporters.hpp).

#include <system_error>

#include "case/outcome.hpp"
#include "gild/entry.hpp"
#include "report/reporter.hpp"
#include "report/run_tally.hpp"
#include "session/run_loop.hpp"

namespace gild {

class ReportDriver {
 public:
  ReportDriver(Reporter& reporter, bool show_output);

  // A finished case: test_finished, then the tally. An error ends the
  // handling at once (the tally stays as it was) and is kept.
  std::error_code handle(RunEvent&& event);

  // The error that ended the run; none while all went well.
  std::error_code error() const noexcept { return error_; }
  RunTally& tally() noexcept { return tally_; }

 private:
  std::error_code dispatch(RunEvent&& event);
  std::error_code case_finished(FinishedTest&& record);

  Reporter& reporter_;
  RunTally tally_;
  std::error_code error_;
};

}  // namespace gild
