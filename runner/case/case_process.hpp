#pragma once
// The runner's side of process isolation: each case started in a process of
// its own (child_process.hpp), forked from the run's fork server when it has
// one (process/fork_server.hpp) and spawned otherwise, told which case
// through GILD_ISOLATED_CASE (isolated_case.hpp), and its record and output
// turned into the FinishedTest that a case's thread would have sent. A thread per case waits
// for its process, so the execution loop schedules, waits and abandons
// exactly as in thread mode.
//
// Each case's process gets a directory of the runner's own in the system's
// temporary directory, "gild-case-XXXXXX": its record goes there, and its
// "tmp" is the case's TMPDIR (sandbox homes included), so that cases that
// use one fixed temporary name stay apart. The directory goes with
// everything in it once the case is done, however its process ended, or in
// the run's clean-up when the run ends first. What the process left running
// is named in one warning line on standard error:
//   warning: test <name> left processes running, now ended: <pid> (<command name>), ...
// and the case's result stays what it was.

#include <cstddef>
#include <memory>
#include <optional>
#include <span>

#include "case/channel.hpp"
#include "case/outcome.hpp"
#include "options/settings.hpp"
#include "process/worker_thread.hpp"

namespace gild {

// What every isolated case of one run shares: the arguments and environment
// its processes get, where each finds its row of `entries` (the table the
// run was given), the running processes, and a clean-up that ends them when
// the run's process ends first.
class CaseProcesses;

std::shared_ptr<CaseProcesses> make_case_processes(const RunSettings& settings,
                                                   std::span<const TestEntry> entries);

// As run_case (case_run.hpp), with the case in a process of its own.
std::optional<WorkerThread> run_case_in_process(const std::shared_ptr<CaseProcesses>& processes,
                                                const RunSettings& settings, bool force_ignore,
                                                std::size_t id, const CaseEntry& entry,
                                                const std::shared_ptr<ResultChannel>& sender);

}  // namespace gild
