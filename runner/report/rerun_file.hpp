#pragma once
// GILD_RERUN_FAILED, after the run: the file replaced whole by the names of
// the run's failed cases, one a line in byte order (empty when none failed),
// for the next run to take (session/rerun_selection.hpp reads it). A run
// that ends by an I/O error never finishes, and leaves the file as it was.

#include <memory>
#include <string>

#include "options/settings.hpp"
#include "report/result_file_reporters.hpp"
#include "report/run_tally.hpp"

namespace gild {

// "<name>\n" for each failed case of the tally (time-limit failures
// included), in byte order.
std::string failed_case_lines(const RunTally& tally);

std::unique_ptr<ResultFileReporter> make_rerun_file_reporter(const ResultFile& file);

}  // namespace gild
