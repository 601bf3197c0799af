#pragma once
// The child's side of process isolation. The runner starts the executable
// again with the session's arguments, TMPDIR pointing at a directory of the
// case's own, and GILD_ISOLATED_CASE naming the case
// (options/isolated_case_request.hpp). The child parses the arguments as
// usual but runs only that case, on a thread as in thread mode, with its
// standard output and error as the capture. It is the subreaper of what the
// case starts: what is still running when the case is done, it ends and
// names in its record (case_record.hpp), which it writes to record_file_name
// in the directory under a temporary name and renames into place, so that
// nothing the case closes or leaves half-written is taken for it. It reports
// nothing, writes no result file and makes no log. Nothing here needs a
// freshly started process: one forked from a process that holds the table
// works as well.

#include <span>
#include <string_view>

#include "gild/entry.hpp"
#include "options/isolated_case_request.hpp"
#include "options/settings.hpp"

namespace gild {

// The names in the runner's directory for a case: its record, and the
// directory that is the case's TMPDIR.
inline constexpr std::string_view record_file_name = "record";
inline constexpr std::string_view case_temporary_name = "tmp";

// Runs the case that `request` names; the process's exit status. `entries`
// is the table given to gild::run_main, empty for a suite of registered
// cases.
int run_isolated_case(const RunSettings& settings, std::span<const TestEntry> entries,
                      const IsolatedCase& request);

}  // namespace gild
