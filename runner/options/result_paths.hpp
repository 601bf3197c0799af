#pragma once
// Where the files that a test engine or the command line asks a run to leave
// beside its report go (report/result_files.hpp writes them): each path
// checked and settled before anything is written.

#include <string>

#include "gild/expected.hpp"
#include "options/settings.hpp"
#include "process/error_line.hpp"

namespace gild {

// Checks every result file that `settings` names before anything is written,
// and makes its path absolute with links resolved, so that a case that
// changes the working directory moves nothing. Refused, with one error
// line: an existing target that is not a regular file, two result
// files that are one file, and a result file that is the test executable.
Expected<void, RunStop> settle_result_files(RunSettings& settings);

}  // namespace gild
