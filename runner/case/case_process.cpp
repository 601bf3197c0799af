#include "case/case_process.hpp"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <mutex>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "case/case_lookup.hpp"
#include "case/case_record.hpp"
#include "case/case_run.hpp"
#include "case/isolated_case.hpp"
#include "case/judge.hpp"
#include "gild/error.hpp"
#include "gild/file_io.hpp"
#include "gild/run_stderr.hpp"
#include "gild/start_environment.hpp"
#include "options/variables.hpp"
#include "process/child_groups.hpp"
#include "process/child_process.hpp"
#include "process/cleanup_registry.hpp"
#include "process/failure_report.hpp"
#include "process/fork_server.hpp"
#include "process/leftover_processes.hpp"
#include "process/park_forever.hpp"
#include "process/private_directory.hpp"
#include "process/process_end.hpp"
#include "suite/unowned_failures.hpp"

namespace gild {

namespace {

// Where the directories of the cases' processes go: the system's temporary
// directory as the run started.
std::string temporary_root() {
  std::optional<std::string> root = detail::start_environment_value("TMPDIR");
  return root && !root->empty() ? std::move(*root) : std::string("/tmp");
}

bool names_variable(std::string_view entry, std::string_view name) {
  return entry.size() > name.size() && entry.starts_with(name) && entry[name.size()] == '=';
}

}  // namespace

class CaseProcesses {
 public:
  CaseProcesses(const RunSettings& settings, std::span<const TestEntry> entries)
      : arguments(settings.arguments), capture_output(!settings.no_capture),
        measure_time(settings.time_limits.has_value()), time_limit(settings.case_timeout),
        temporary_root(gild::temporary_root()), locations(entries) {
    // Each process gets its own TMPDIR and its own case.
    for (std::string& text : detail::start_environment()) {
      if (!names_variable(text, isolated_case_variable) && !names_variable(text, "TMPDIR")) {
        environment.push_back(std::move(text));
      }
    }
    // The clean-ups run once the process is ending: then no case starts, and
    // the running ones end with it, their directories too.
    cleanup = register_cleanup_unless_closed([this] {
      groups.terminate_all(std::chrono::seconds(1), std::chrono::seconds(2));
      for (PrivateDirectory& directory : take_all_directories()) (void)directory.remove();
    });
  }

  CaseProcesses(const CaseProcesses&) = delete;
  CaseProcesses& operator=(const CaseProcesses&) = delete;
  // The clean-up goes first: it uses everything else.
  ~CaseProcesses() { cleanup.reset(); }

  // The directory of a case that starts now; the run's clean-up removes it
  // should the process end before its case does.
  void hold_directory(const std::string& path) {
    const std::lock_guard lock(directories_mutex_);
    held_directories_.push_back(path);
  }
  // False when the run's clean-up has taken the directory.
  bool let_go_of_directory(const std::string& path) {
    const std::lock_guard lock(directories_mutex_);
    return std::erase(held_directories_, path) > 0;
  }

  const std::vector<std::string> arguments;
  std::vector<std::string> environment;
  const bool capture_output;
  const bool measure_time;
  const std::optional<Duration> time_limit;
  const std::string temporary_root;
  const CaseLocations locations;
  // Where each case's process is forked from, when the run has one.
  const std::shared_ptr<ForkServer> fork_server = case_fork_server();
  ChildGroups groups;
  // The one-time hint on backtraces goes to one process at a time, which
  // hands it back unless its case showed it: at most one case shows it, as
  // in thread mode, though a case that fails while another holds it goes
  // without.
  std::atomic<bool> hint_taken{false};
  std::optional<CleanupRegistration> cleanup;

 private:
  std::vector<PrivateDirectory> take_all_directories();

  std::mutex directories_mutex_;
  std::vector<std::string> held_directories_;
};

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::string_view after_success_suffix = " after the test reported success";

// The outcome of a case whose process ended the way `end` says, with the
// record it left (empty when it left none).
FinishedTest finished_from(CaseProcesses& processes, std::size_t id, const CaseEntry& entry, ChildEnd& end,
                           std::string_view record_bytes, Duration elapsed, bool held_hint) {
  FinishedTest finished{id, entry, TestOutcome::failed(), std::nullopt, std::move(end.output)};
  const bool ended_cleanly = end.ended && WIFEXITED(end.wait_status) && WEXITSTATUS(end.wait_status) == 0;
  if (std::optional<CaseRecord> record = parse_record(record_bytes)) {
    if (held_hint && !record->gave_backtrace_hint) processes.hint_taken = false;
    finished.outcome = std::move(record->outcome);
    finished.exec_time = record->exec_time;
    // A case that skipped itself shows no output, as in thread mode.
    if (finished.outcome.kind == OutcomeKind::Ignored) finished.captured_output.clear();
    end.leftovers.insert(end.leftovers.begin(), record->leftovers.begin(), record->leftovers.end());
    // As a case's thread in this process would have: the lines now, and a
    // failure that no case could take fails the run.
    if (!record->run_stderr.empty()) write_to_run_stderr(record->run_stderr);
    detail::count_unowned_failures(static_cast<std::size_t>(record->unowned_failures));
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

// Best effort: a warning has no other place to go.
void warn(const std::string& line) { write_to_run_stderr(line); }

// The record the case's process left in its directory, or nothing.
std::string read_record(const std::string& directory) {
  Expected<std::string> bytes = detail::read_whole_file(directory + "/" + std::string(record_file_name));
  return bytes ? std::move(bytes).value() : std::string();
}

struct ProcessJob final : WorkerThread::Task {
  ProcessJob(std::shared_ptr<CaseProcesses> shared, std::size_t case_id, const CaseEntry& case_entry,
             std::shared_ptr<ResultChannel> result_sender)
      : processes(std::move(shared)), id(case_id), entry(case_entry), sender(std::move(result_sender)) {}

  std::string_view name() const noexcept override { return entry.name; }

  void run() override {
    Expected<PrivateDirectory> directory = PrivateDirectory::make(processes->temporary_root, "gild-case-");
    if (!directory) {
      fail_on_main_thread("failed to make the test's directory in " + processes->temporary_root + ": " +
                          describe_error(directory.error()));
    }
    const std::string path = directory->path();
    const std::string temporary = path + "/" + std::string(case_temporary_name);
    if (::mkdir(temporary.c_str(), 0700) != 0) {
      fail_on_main_thread("failed to make the test's directory " + temporary + ": " +
                          describe_error({errno, std::system_category()}));
    }
    processes->hold_directory(path);

    const bool holds_hint = !processes->hint_taken.exchange(true);
    const IsolatedCase request_case{std::string(processes->locations.of(entry)), entry.runs_as_benchmark(),
                                    !holds_hint, path, std::string(entry.name)};
    ChildRequest request{
        &processes->arguments,
        &processes->environment,
        {std::string(isolated_case_variable) + "=" + isolated_case_text(request_case), "TMPDIR=" + temporary},
        processes->capture_output,
        processes->time_limit,
        processes->fork_server.get()};
    const Clock::time_point start = Clock::now();
    Expected<ChildEnd> end = run_child_process(request, processes->groups);
    if (!end) fail_on_main_thread("failed to start the test's process: " + describe_error(end.error()));
    const auto elapsed = std::chrono::duration_cast<Duration>(Clock::now() - start);
    const std::string record = read_record(path);
    FinishedTest finished = finished_from(*processes, id, entry, *end, record, elapsed, holds_hint);

    if (!end->leftovers.empty()) {
      warn("warning: test " + std::string(entry.name) +
           " left processes running, now ended: " + ended_processes_text(end->leftovers) + "\n");
    }
    if (processes->let_go_of_directory(path)) {
      // What is always there goes by name; the walk is for what a case left.
      (void)::unlink((path + "/" + std::string(record_file_name)).c_str());
      (void)::rmdir(temporary.c_str());
      if (const std::error_code error = directory->remove()) {
        warn("warning: could not remove the directory of test " + std::string(entry.name) + ", " + path +
             ": " + describe_error(error) + "\n");
      }
    } else {
      directory->release();
    }
    // A loop that stopped listening has abandoned the case: nothing to do.
    (void)sender->send(std::move(finished));
  }

  std::shared_ptr<CaseProcesses> processes;
  std::size_t id;
  CaseEntry entry;
  std::shared_ptr<ResultChannel> sender;
};

}  // namespace

std::vector<PrivateDirectory> CaseProcesses::take_all_directories() {
  std::vector<std::string> paths;
  {
    const std::lock_guard lock(directories_mutex_);
    paths.swap(held_directories_);
  }
  std::vector<PrivateDirectory> taken;
  taken.reserve(paths.size());
  for (std::string& path : paths) taken.push_back(PrivateDirectory::adopt(std::move(path)));
  return taken;
}

std::shared_ptr<CaseProcesses> make_case_processes(const RunSettings& settings,
                                                   std::span<const TestEntry> entries) {
  return std::make_shared<CaseProcesses>(settings, entries);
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
