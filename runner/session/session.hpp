#pragma once
// A session: one invocation of the runner, from the process's arguments to its
// exit status.
//
// What the session does is decided before it does anything, in one place:
// settings_from (options/session_settings.hpp) reads the arguments, the
// environment and the suite's options, and the session acts on the result.
// First the table's checks, in the run's process only: a table given by the
// suite has each registered case it leaves out named in a warning; the
// registered cases, two of one name stop the run (status 101). Then help is
// printed with status 0; a stop is one "error: ..." line on standard error
// with its status, or for a bad environment value a failure of the main
// thread (status 101); the process of one isolated case runs its case
// (case/isolated_case.hpp). Otherwise the session reads the rerun file, when
// GILD_RERUN_FAILED names one that exists, into the selection
// (rerun_selection.hpp), and lists the selected entries or runs them.
//
// A run: the reporter that the format names, behind one fan-out with the log
// file and the result files a test engine asked for (run_reporters.hpp);
// then the execution loop (run_loop.hpp), which schedules the cases and hands
// each event to the ReportDriver (session_events.hpp), the only owner of the
// tally and the reporters while the loop runs. After the loop come the run's time, the tally check and
// run_finished, whose verdict is the status: 0 when no case failed and no check failed outside a case
// (unowned_failures.hpp), 101 otherwise. An I/O error of the report, the log or a result file ends the run at
// once with an "error: io error when running tests: ..." line and status 101. Cases still running then (and
// after a fail-fast stop) are abandoned: the process ends without waiting for them. A case that crashes on
// its thread ends the run too, but its report is finished first (crash_ending.hpp).
//
// A listing: the selected entries, a report line and a log line each; nothing
// runs. Its status, as help's, says whether it did its job: a check that
// failed outside a case before it does not change it.

#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <system_error>
#include <vector>

#include "gild/entry.hpp"
#include "gild/expected.hpp"
#include "options/settings.hpp"
#include "process/error_line.hpp"
#include "process/exit_status.hpp"
#include "report/reporter.hpp"
#include "report/sink.hpp"
#include "session/run_loop.hpp"

namespace gild {

// Arguments (program name first, or why they could not be read) to exit
// status; the suite's options give the table, none for the registered cases.
// May end the process itself: on a main-thread failure, and after a run that
// abandoned cases.
int run_session(const Expected<std::vector<std::string>, RunStop>& arguments, const RunOptions& options);

struct RunEnd {
  Expected<bool> succeeded;   // the reporter's verdict (true: no case failed), or the run's I/O error
  std::size_t abandoned = 0;  // workers left running (fail-fast stop, I/O error)
  // "<variable> <path>: <error>" when the I/O error was a result file's, or
  // the first result file that could not be written while the run went on.
  std::optional<std::string> file_error;
};

// One run of the selection, reported on standard output in the chosen format.
RunEnd run_selection(const RunSettings& settings, std::span<const TestEntry> entries);

// One listing of the selection on standard output; the stop of the I/O
// error that ended it, "io error when listing tests: ...", if one did.
std::optional<RunStop> list_selection(const RunSettings& settings, std::span<const TestEntry> entries);

// GILD_REPEAT: drive_run once per round, until the rounds are done or, with
// until-fail, one failed; the verdict is true when every round passed.
RunEnd drive_rounds(const RunSettings& settings, std::span<const TestEntry> entries, Reporter& reporter,
                    const LoopConfig& config);

// The run once its reporters exist: the loop, the run's time, the tally
// check and run_finished.
RunEnd drive_run(const RunSettings& settings, std::span<const TestEntry> entries, Reporter& reporter,
                 const LoopConfig& config);

}  // namespace gild
