#include "session/session.hpp"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string_view>
#include <utility>

#include "case/isolated_case.hpp"
#include "gild/error.hpp"
#include "gild/file_io.hpp"
#include "gild/gild.hpp"
#include "options/environment.hpp"
#include "options/selection.hpp"
#include "options/session_settings.hpp"
#include "options/shuffle.hpp"
#include "process/console_flush.hpp"
#include "process/crash_watch.hpp"
#include "process/error_line.hpp"
#include "process/failure_report.hpp"
#include "report/result_files.hpp"
#include "report/run_reporters.hpp"
#include "session/case_fork_server.hpp"
#include "session/crash_ending.hpp"
#include "session/rerun_selection.hpp"
#include "session/run_scope.hpp"
#include "session/session_events.hpp"
#include "suite/registry_checks.hpp"
#include "suite/unowned_failures.hpp"

namespace gild {
namespace {

int list_with_status(const RunSettings& settings, std::span<const TestEntry> entries) {
  if (const std::optional<RunStop> stop = list_selection(settings, entries)) return stop_run(*stop);
  return status_success;
}

int run_with_status(const RunSettings& settings, std::span<const TestEntry> entries, RunScope& scope) {
  scope.begin_cases(!settings.no_capture);
  RunEnd end = run_selection(settings, entries);
  scope.end_cases(end.abandoned > 0);

  int status = status_failure;
  if (!end.succeeded) {
    write_error_line("io error when running tests: " +
                     end.file_error.value_or(describe_error(end.succeeded.error())));
  } else if (end.file_error) {
    write_error_line("io error when running tests: " + *end.file_error);
  } else if (*end.succeeded) {
    status = status_success;
  }
  // A failure that no case could take (its error line went out as it
  // happened) fails the run, though the reports say that every case passed.
  if (detail::unowned_failure_count() > 0) status = status_failure;
  if (end.abandoned > 0) scope.end_with_abandoned_workers(status);
  return status;
}

// The shard's status file exists before anything is reported.
std::optional<FileFailure> touch_shard_status(const RunSettings& settings) {
  if (!settings.shard || !settings.shard->status_file) return std::nullopt;
  if (const std::error_code error = touch_status_file(*settings.shard)) {
    return file_failure(*settings.shard->status_file, error);
  }
  return std::nullopt;
}

// The table the session lists or runs: the suite's own, of which the
// registered cases it leaves out are named first; or every registered case,
// refused when two share a name. The process of one isolated case takes its
// row by its place (case/case_lookup.hpp) and checks nothing: the run's
// process has.
struct SessionTable {
  std::optional<std::span<const TestEntry>> given;
  std::vector<TestEntry> registered;
  std::optional<int> refused;  // the status to end with

  std::span<const TestEntry> entries() const {
    return given ? *given : std::span<const TestEntry>(registered);
  }
};

SessionTable session_table(const SessionSettings& settings, bool arguments_read, const RunOptions& options) {
  SessionTable table{options.table, {}, std::nullopt};
  if (settings.isolated_case_asked) return table;
  if (table.given) {
    if (detail::newest_registration() != nullptr) warn_of_forgotten_cases(*table.given, [] { return false; });
  } else if (arguments_read) {
    // Without arguments nothing runs, and the stop says why.
    table.registered = registered_cases();
    table.refused = refuse_duplicates(table.registered);
  }
  return table;
}

}  // namespace

int run_session(const Expected<std::vector<std::string>, RunStop>& arguments, const RunOptions& options) {
  // Read once: nothing later reads the environment, which a case may change.
  const SessionSettings settings =
      settings_from(arguments, EnvironmentSnapshot::take_from_process(), options);
  set_backtraces_enabled(settings.backtraces);
  const SessionTable table = session_table(settings, arguments.has_value(), options);
  if (table.refused) return *table.refused;

  RunScope scope;
  if (settings.stop) return stop_run(*settings.stop);
  if (settings.help) {
    flush_standard_streams();
    (void)detail::write_all(STDOUT_FILENO, settings.output);
    return status_success;
  }
  const RunSettings& run = settings.run;
  if (settings.isolated_case) return run_isolated_case(run, table.entries(), *settings.isolated_case);
  // Before anything of the run exists that its cases' processes must not hold.
  const CaseForkServer fork_server(run, table.entries());
  if (const std::error_code error = scope.mark_premature_exit(run.premature_exit_file)) {
    write_error_line("io error when creating the premature-exit file: " +
                     file_failure(*run.premature_exit_file, error).text);
    return status_failure;
  }
  // Read before anything is printed, as a bad value of the environment is.
  const Expected<RunSettings, RunStop> rerun = with_rerun_names(run);
  if (!rerun) return stop_run(rerun.error());
  flush_standard_streams();
  (void)detail::write_all(STDOUT_FILENO, settings.output);
  if (std::optional<std::string> warning = empty_rerun_warning(*rerun, table.entries())) {
    write_stderr_lines(*warning);
  }
  return rerun->list ? list_with_status(*rerun, table.entries())
                     : run_with_status(*rerun, table.entries(), scope);
}

RunEnd run_selection(const RunSettings& settings, std::span<const TestEntry> entries) {
  const std::size_t workers = static_cast<std::size_t>(settings.test_threads.value_or(1));
  const bool color =
      use_color(settings.color, settings.no_capture, ::isatty(STDOUT_FILENO) == 1, settings.no_color);
  // Without colour the terminal description would go unused: skip reading it.
  ConsoleSink sink =
      color ? ConsoleSink::standard_output(settings.terminal) : ConsoleSink::plain_standard_output();
  Expected<RunReporters, FileFailure> reporters =
      make_run_reporters(settings, std::move(sink), color, name_width(entries), workers > 1);
  if (!reporters) return {reporters.error().error, 0, reporters.error().text};
  if (!reporters->reporter) fail_on_main_thread("internal error: no reporter for the chosen format");
  if (std::optional<FileFailure> touched = touch_shard_status(settings)) {
    return {touched->error, 0, std::move(touched->text)};
  }

  RunEnd end = settings.repeat ? drive_rounds(settings, entries, *reporters->reporter, LoopConfig{workers})
                               : drive_run(settings, entries, *reporters->reporter, LoopConfig{workers});
  for (const ResultFileReporter* file : reporters->result_files) {
    if (!end.file_error) end.file_error = file->file_error();
  }
  return end;
}

std::optional<RunStop> list_selection(const RunSettings& settings, std::span<const TestEntry> entries) {
  const auto stop = [](std::string text) {
    return RunStop{"io error when listing tests: " + std::move(text)};
  };
  Expected<RunReporters, FileFailure> reporters =
      make_listing_reporters(settings, ConsoleSink::plain_standard_output());
  if (!reporters) return stop(std::move(reporters).error().text);
  if (!reporters->reporter) fail_on_main_thread("internal error: no reporter for the chosen format");
  if (std::optional<FileFailure> touched = touch_shard_status(settings))
    return stop(std::move(touched->text));

  Reporter& reporter = *reporters->reporter;
  // The file's text, when a result file had the error.
  const auto failure = [&](std::error_code error) {
    for (const ResultFileReporter* file : reporters->result_files) {
      if (file->file_error()) return stop(*file->file_error());
    }
    return stop(describe_error(error));
  };
  if (const std::error_code error = reporter.listing_started()) return failure(error);
  ListingTally tally;
  for (const TestEntry& entry : select_entries(settings, entries)) {
    const bool benchmark = entry.run.is_benchmark();
    const std::string_view kind_word = benchmark ? "benchmark" : "test";
    ++(benchmark ? tally.benchmarks : tally.tests);
    if (entry.ignore) ++tally.ignored;
    if (const std::error_code error = reporter.test_listed(entry, kind_word)) return failure(error);
  }
  if (const std::error_code error = reporter.listing_finished(tally)) return failure(error);
  return std::nullopt;
}

RunEnd drive_rounds(const RunSettings& settings, std::span<const TestEntry> entries, Reporter& reporter,
                    const LoopConfig& config) {
  const RepeatPlan plan = settings.repeat.value_or(RepeatPlan{});
  // One seed for the run, as without rounds; each round shuffles with the
  // round's number added to it, so that a round's order is the one a run
  // with that seed has.
  const std::optional<std::uint64_t> seed = run_shuffle_seed(settings);
  RunSettings round_settings = settings;
  bool all_passed = true;
  RunEnd end{true, 0, std::nullopt};
  for (std::uint64_t round = 0; plan.until_fail || round < plan.rounds; ++round) {
    if (seed) round_settings.shuffle_seed = *seed + round;
    if (const std::error_code error = reporter.begin_round(static_cast<std::size_t>(round))) {
      return {error, 0, std::nullopt};
    }
    end = drive_run(round_settings, entries, reporter, config);
    if (!end.succeeded) return end;
    all_passed = all_passed && *end.succeeded;
    // A fail-fast stop leaves cases running: no round can follow.
    if (end.abandoned > 0 || (plan.until_fail && !*end.succeeded)) break;
  }
  if (const std::error_code error = reporter.end_rounds()) return {error, end.abandoned, std::nullopt};
  end.succeeded = all_passed;
  return end;
}

RunEnd drive_run(const RunSettings& settings, std::span<const TestEntry> entries, Reporter& reporter,
                 const LoopConfig& config) {
  ReportDriver driver(reporter, settings.show_output);
  const auto start = std::chrono::steady_clock::now();
  CrashEnding crash(settings, entries, reporter, driver, start);
  // Only a case on a thread of this process can crash the run; without
  // capture no crash handler is installed to hand the crash over.
  std::optional<CrashWatch> watch;
  if (settings.isolation == Isolation::Thread && !settings.no_capture) {
    watch.emplace([&crash](const CrashNotice& notice) { return crash.report(notice); });
  }
  const std::size_t abandoned = run_execution_loop(
      settings, entries, config, [&](RunEvent&& event) { return crash.handle(std::move(event)); });
  crash.close();
  watch.reset();
  if (const std::error_code error = driver.error()) return {error, abandoned, std::nullopt};

  RunTally& tally = driver.tally();
  tally.exec_time = std::chrono::duration_cast<Duration>(std::chrono::steady_clock::now() - start);
  const std::size_t reported = tally.passed + tally.failed + tally.ignored + tally.measured;
  if (!settings.fail_fast && reported != tally.total) {
    fail_on_main_thread("internal error: " + std::to_string(reported) + " cases were reported, but " +
                        std::to_string(tally.total) + " were selected");
  }
  return {reporter.run_finished(tally), abandoned, std::nullopt};
}

}  // namespace gild
