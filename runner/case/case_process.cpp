#include "case/case_process.hpp"

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "case/case_record.hpp"
#include "case/case_run.hpp"
#include "case/isolated_case.hpp"
#include "gild/error.hpp"
#include "gild/start_environment.hpp"
#include "options/isolation_settings.hpp"
#include "process/child_groups.hpp"
#include "process/child_process.hpp"
#include "process/cleanup_registry.hpp"
#include "process/failure_report.hpp"
#include "process/park_forever.hpp"
#include "process/process_end.hpp"

namespace gild {

class CaseProcesses {
 public:
  explicit CaseProcesses(const RunSettings& settings)
      : arguments(settings.arguments), capture_output(!settings.no_capture),
        measure_time(settings.time_limits.has_value()), time_limit(settings.case_timeout) {
    const std::string own_prefix = std::string(isolated_case_variable) + "=";
    for (std::string& text : start_environment()) {
      if (text.rfind(own_prefix, 0) != 0) environment.push_back(std::move(text));
    }
    // The clean-ups run once the process is ending: then no case starts, and
    // the running ones end with it.
    cleanup = register_cleanup_unless_closed([this] { groups.terminate_all(std::chrono::seconds(1)); });
  }

  const std::vector<std::string> arguments;
  std::vector<std::string> environment;
  const bool capture_output;
  const bool measure_time;
  const std::optional<Duration> time_limit;
  ChildGroups groups;
  // The one-time hint on backtraces goes to one process at a time, which
  // hands it back unless its case showed it: at most one case shows it, as
  // in thread mode, though a case that fails while another holds it goes
  // without.
  std::atomic<bool> hint_taken{false};
  std::optional<CleanupRegistration> cleanup;
};

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::string_view after_success_suffix = " after the test reported success";

// The outcome of a case whose process ended the way `end` says.
FinishedTest finished_from(CaseProcesses& processes, std::size_t id, const CaseEntry& entry, ChildEnd&& end,
                           Duration elapsed, bool held_hint) {
  FinishedTest finished{id, entry, TestOutcome::failed(), std::nullopt, std::move(end.output)};
  const bool ended_cleanly = WIFEXITED(end.wait_status) && WEXITSTATUS(end.wait_status) == 0;
  if (std::optional<CaseRecord> record = parse_record(end.record)) {
    if (held_hint && !record->gave_backtrace_hint) processes.hint_taken = false;
    finished.outcome = std::move(record->outcome);
    finished.exec_time = record->exec_time;
    if (!ended_cleanly && finished.outcome.kind == OutcomeKind::Passed) {
      std::string message = "the test process " + wait_status_text(end.wait_status);
      message += after_success_suffix;
      finished.outcome = TestOutcome::failed_with_message(std::move(message));
    }
    return finished;
  }
  if (held_hint) processes.hint_taken = false;
  if (end.timed_out && processes.time_limit) {
    finished.outcome = TestOutcome::failed_with_message(time_limit_exceeded_text(*processes.time_limit));
  } else if (WIFSIGNALED(end.wait_status)) {
    finished.outcome =
        TestOutcome::failed_with_message("the test process " + wait_status_text(end.wait_status));
  } else {
    std::string message = "the test process " + wait_status_text(end.wait_status);
    message += " without reporting a result";
    finished.outcome = TestOutcome::failed_with_message(std::move(message));
  }
  if (processes.measure_time) finished.exec_time = elapsed;
  return finished;
}

struct ProcessJob final : WorkerThread::Task {
  ProcessJob(std::shared_ptr<CaseProcesses> shared, std::size_t case_id, const CaseEntry& case_entry,
             std::shared_ptr<ResultChannel> result_sender)
      : processes(std::move(shared)), id(case_id), entry(case_entry), sender(std::move(result_sender)) {}

  std::string_view name() const noexcept override { return entry.name; }

  void run() override {
    const bool holds_hint = !processes->hint_taken.exchange(true);
    IsolatedCase request_case{child_record_fd, entry.runs_as_benchmark(), !holds_hint,
                              std::string(entry.name)};
    ChildRequest request{&processes->arguments, &processes->environment,
                         std::string(isolated_case_variable) + "=" + isolated_case_text(request_case),
                         processes->capture_output, processes->time_limit};
    const Clock::time_point start = Clock::now();
    Expected<ChildEnd> end = run_child_process(request, processes->groups);
    if (!end) fail_on_main_thread("failed to start the test's process: " + describe_error(end.error()));
    const auto elapsed = std::chrono::duration_cast<Duration>(Clock::now() - start);
    // A loop that stopped listening has abandoned the case: nothing to do.
    (void)sender->send(finished_from(*processes, id, entry, std::move(end).value(), elapsed, holds_hint));
  }

  std::shared_ptr<CaseProcesses> processes;
  std::size_t id;
  CaseEntry entry;
  std::shared_ptr<ResultChannel> sender;
};

}  // namespace

std::shared_ptr<CaseProcesses> make_case_processes(const RunSettings& settings) {
  return std::make_shared<CaseProcesses>(settings);
}

std::optional<WorkerThread> run_case_in_process(const std::shared_ptr<CaseProcesses>& processes,
                                                const RunSettings& settings, bool force_ignore,
                                                std::size_t id, const CaseEntry& entry,
                                                const std::shared_ptr<ResultChannel>& sender) {
  // Ignored cases, and the end of the process, as in thread mode.
  if (process_end_claimed() || force_ignore || entry.ignore) {
    return run_case(settings, force_ignore, id, entry, sender);
  }
  Expected<WorkerThread> started = WorkerThread::start(
      std::make_shared<ProcessJob>(processes, id, entry, sender), settings.worker_stack_size);
  if (!started) fail_on_main_thread("failed to spawn thread to run test: " + describe_error(started.error()));
  return std::move(started).value();
}

}  // namespace gild
