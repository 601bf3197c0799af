#include "case/isolated_case.hpp"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <system_error>

#include "case/case_lookup.hpp"
#include "case/case_record.hpp"
#include "case/case_run.hpp"
#include "case/channel.hpp"
#include "gild/eintr.hpp"
#include "gild/error.hpp"
#include "gild/file_io.hpp"
#include "gild/unique_fd.hpp"
#include "process/console_flush.hpp"
#include "process/error_line.hpp"
#include "process/exit_status.hpp"
#include "process/failure_report.hpp"
#include "process/leftover_processes.hpp"
#include "process/run_guard.hpp"
#include "process/run_stderr.hpp"
#include "process/signal_default.hpp"
#include "suite/unowned_failures.hpp"

namespace gild {
namespace {

int stop_with(std::string_view text) {
  write_error_line(text);
  return status_failure;
}

}  // namespace

namespace {

// The record goes in under a temporary name and is renamed into place: the
// runner finds the whole of it or nothing.
std::error_code write_record(const std::string& directory, std::string_view bytes) {
  const std::string path = directory + "/" + std::string(record_file_name);
  const std::string partial = path + ".part";
  detail::UniqueFd fd(detail::retry_on_eintr(
      [&] { return ::open(partial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600); }));
  if (!fd) return {errno, std::system_category()};
  std::error_code error = detail::write_all(fd.get(), bytes);
  if (const std::error_code closed = fd.close(); !error) error = closed;
  if (!error && ::rename(partial.c_str(), path.c_str()) != 0) error = {errno, std::system_category()};
  return error;
}

// What the case left running: the process is its subreaper, so all of it is
// among its children by now, or comes to them as each one ends.
constexpr std::chrono::milliseconds isolated_leftover_patience{5000};

}  // namespace

int run_isolated_case(const RunSettings& settings, std::span<const TestEntry> entries,
                      const IsolatedCase& request) {
  const TestEntry* found = find_case(request.place, request.name, entries);
  if (found == nullptr) return stop_with("no case is named `" + request.name + "`");
  // Before the case starts anything: an orphan among what it starts comes to
  // this process, not to the runner or init.
  become_subreaper();

  // The process's own descriptors are the capture, so that what the case
  // writes to them directly is captured too, in order.
  RunSettings own = settings;
  own.no_capture = true;
  own.isolation = Isolation::Thread;
  own.case_timeout.reset();
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  // A fatal signal ends the process as it would without handlers, so that
  // the runner names it: a handler installed before main (a sanitizer's)
  // would turn it into an exit status. Thread mode's crash report replaces
  // such handlers too.
  for (const int fatal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL}) set_default_action(fatal);
  if (request.hint_given) (void)claim_first_failure_report();

  // What the case has for the run's standard error goes with the record:
  // this process's descriptor 2 is the case's output. Failures that no case
  // could take before now (in static initialisers) are every process's, and
  // the run's own process has reported them.
  keep_run_stderr();
  const std::size_t unowned_before = detail::unowned_failure_count();

  CaseEntry entry{*found, request.benchmark ? NamePadding::PadOnRight : NamePadding::None};
  entry.ignore = false;
  auto channel = std::make_shared<ResultChannel>();
  FinishedTest finished = [&] {
    // As in a run: exit() fails the case, and SIGTERM (the runner's, at the
    // time limit or when it is interrupted itself) runs the clean-ups the
    // case registered before the process ends.
    const RunGuard guard;
    std::optional<WorkerThread> worker = run_case(own, false, 0, entry, channel);
    FinishedTest received = channel->receive();
    if (worker) (void)worker->join();
    return received;
  }();

  const bool gave_hint = !request.hint_given && !claim_first_failure_report();
  CaseRecord record{std::move(finished.outcome), finished.exec_time, gave_hint};
  record.leftovers =
      end_leftover_children([](const ProcessStatus&) { return true; }, isolated_leftover_patience).ended;
  record.unowned_failures = detail::unowned_failure_count() - unowned_before;
  record.run_stderr = take_kept_run_stderr();
  flush_standard_streams();
  if (const std::error_code error = write_record(request.directory, serialize_record(record))) {
    return stop_with("cannot write the case's record in " + request.directory + ": " + describe_error(error));
  }
  return status_success;
}

}  // namespace gild
