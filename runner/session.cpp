/*
 * Carries a run from raw arguments to an exit status. run_session checks and parses the arguments,
 * merges in the engine variables, and then either lists or runs the selection. Both paths build a
 * reporter first, then open the log and the shard's status file, and only then report anything. A
 * run sends its events through a ReportDriver, which holds the tally and any reporting error. I/O
 * errors come back as values, and list_with_status and run_with_status turn them into an error
 * line and a failing status.
 */
#include "session.hpp"

#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string_view>
#include <utility>

#include "console_flush.hpp"
#include "crash_wrapper.hpp"
#include "engine_variables.hpp"
#include "failure_report.hpp"
#include "gild/cleanup.hpp"
#include "gild/error.hpp"
#include "gild/file_io.hpp"
#include "gild/text.hpp"
#include "options.hpp"
#include "report/reporters.hpp"
#include "report/result_file_reporter.hpp"
#include "result_files.hpp"
#include "run_guard.hpp"
#include "selection.hpp"
#include "session_events.hpp"
#include "shard.hpp"
#include "thread_count.hpp"

namespace gild {
namespace {

void write_error_line(std::string_view text) {
  flush_standard_streams();
  // Best effort: what fails here has no other place to be reported.
  (void)write_all(STDERR_FILENO, std::string("error: ").append(text).append("\n"));
}

// Abandoned workers may still run: run their clean-ups, then end without
// static destructors, which could pull state from under them, once
// everything written is out.
[[noreturn]] void end_process_now(int status) {
  run_cleanups();
  // std::_Exit skips destructors, including that of the marker run_session still holds, so the
  // removal is asked for here.
  remove_premature_exit_marker();
  std::cout.flush();
  std::cerr.flush();
  std::clog.flush();
  std::fflush(nullptr);
  std::_Exit(status);
}

int list_with_status(const RunSettings& settings, std::span<const TestEntry> entries) {
  if (const std::error_code error = list_selection(settings, entries)) {
    write_error_line("io error when listing tests: " + describe_error(error));
    return status_failure;
  }
  return status_success;
}

int run_with_status(const RunSettings& settings, std::span<const TestEntry> entries) {
  const bool capture = !settings.no_capture;
  if (capture) install_failure_wrapper();
  // The lambda bounds the guard's life: it is gone once run_selection returns, before the failure
  // wrapper is removed and before an error line is written.
  RunEnd end = [&] {
    const RunGuard guard;
    return run_selection(settings, entries);
  }();
  // Abandoned workers may still print through the capture streams: leave them
  // in place, the process ends without handing the streams back.
  if (capture && end.abandoned == 0) remove_failure_wrapper();

  // Failure unless proven otherwise: an I/O error adds a line of its own, a run that ended with
  // false keeps this status without one, and only true turns it into success.
  int status = status_failure;
  if (!end.succeeded) {
    write_error_line("io error when running tests: " + describe_error(end.succeeded.error()));
  } else if (*end.succeeded) {
    status = status_success;
  }
  // Comes last, since it does not return: the status must be settled and the error line written by
  // now.
  if (end.abandoned > 0) end_process_now(status);
  return status;
}

// The log file when the settings ask for one, and the shard's status file:
// both exist before anything is reported.
Expected<std::optional<LogFile>> open_run_files(const RunSettings& settings) {
  // Stays empty when no log is asked for, which is not an error. The log is created before the
  // status file is touched, so a failure here leaves the shard's file alone.
  std::optional<LogFile> log;
  if (settings.log_file) {
    Expected<LogFile> created = LogFile::create(*settings.log_file);
    if (!created) return created.error();
    log.emplace(std::move(created).value());
  }
  if (settings.shard) {
    if (const std::error_code error = touch_status_file(*settings.shard)) return error;
  }
  return log;
}

}  // namespace

int run_session(std::span<const TestEntry> entries, const std::vector<std::string>& args) {
  // A closed standard output must be an I/O error value, not a death by signal.
  std::signal(SIGPIPE, SIG_IGN);
  const PrematureExitMarker marker;
  if (marker.error()) {
    write_error_line("io error when creating the premature-exit file: " + describe_error(marker.error()));
    return status_failure;
  }

  // Checked before parsing, so the parser sees only valid UTF-8. The index counts from 0 over the
  // whole vector: with a bad second element the line says "argument 1".
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (!is_valid_utf8(args[i])) {
      write_error_line("argument " + std::to_string(i) + " is not valid UTF-8");
      return status_failure;
    }
  }

  const CommandLineOutcome outcome = parse_command_line(args);
  switch (outcome.kind) {
    case CommandLineOutcome::Kind::HelpShown:
      flush_standard_streams();
      (void)write_all(STDOUT_FILENO, outcome.output);
      return status_success;
    case CommandLineOutcome::Kind::UsageError: write_error_line(outcome.message); return status_failure;
    case CommandLineOutcome::Kind::EnvironmentError: fail_on_main_thread(outcome.message, outcome.where);
    case CommandLineOutcome::Kind::Settings: break;
  }
  const RunSettings settings = with_engine_variables(outcome.settings);
  // Settings can come with text to print as well. write_all goes straight to the descriptor, so
  // what the streams still buffer has to go out first to keep the order.
  flush_standard_streams();
  (void)write_all(STDOUT_FILENO, outcome.output);
  return settings.list ? list_with_status(settings, entries) : run_with_status(settings, entries);
}

RunEnd run_selection(const RunSettings& settings, std::span<const TestEntry> entries) {
  // The worker count comes first: a bad thread-count variable stops the run
  // before anything is reported.
  const std::size_t workers =
      settings.test_threads ? static_cast<std::size_t>(*settings.test_threads) : thread_count();
  const bool color = use_color(settings.color, settings.no_capture, ::isatty(STDOUT_FILENO) == 1);
  // Without colour the terminal description would go unused: skip reading it.
  ConsoleSink sink = color ? ConsoleSink::standard_output() : ConsoleSink::plain_standard_output();
  // The name width is taken from the whole table, not from the selection, and more than one worker
  // makes the reporter a multithreaded one.
  std::unique_ptr<Reporter> reporter =
      make_run_reporter(settings, std::move(sink), color, name_width(entries), workers > 1);
  if (!reporter) fail_on_main_thread("internal error: no reporter for the chosen format");
  reporter = with_result_files(std::move(reporter), settings);

  Expected<std::optional<LogFile>> log = open_run_files(settings);
  // No worker has started yet, so none can be abandoned.
  if (!log) return {log.error(), 0};
  // The first star opens the Expected, the second the optional; a null pointer stands for "no
  // log". The log and the reporter are locals here, so drive_run borrows both.
  return drive_run(settings, entries, *reporter, *log ? &**log : nullptr, LoopConfig{workers});
}

// Reports the selected entries without running them and stops at the first I/O error, in which
// case listing_finished is not called.
std::error_code list_selection(const RunSettings& settings, std::span<const TestEntry> entries) {
  std::unique_ptr<Reporter> reporter = make_listing_reporter(settings, ConsoleSink::plain_standard_output());
  if (!reporter) fail_on_main_thread("internal error: no reporter for the chosen format");
  Expected<std::optional<LogFile>> log = open_run_files(settings);
  if (!log) return log.error();

  if (const std::error_code error = reporter->listing_started()) return error;
  ListingTally tally;
  for (const TestEntry& entry : select_entries(settings, entries)) {
    const bool benchmark = entry.run.is_benchmark();
    const std::string_view kind_word = benchmark ? "benchmark" : "test";
    ++(benchmark ? tally.benchmarks : tally.tests);
    // Counted on top of the kind: an ignored test raises both tests and ignored, so the three
    // counts do not add up to the number of entries.
    if (entry.ignore) ++tally.ignored;
    if (const std::error_code error = reporter->test_listed(entry, kind_word)) return error;
    if (*log) {
      if (const std::error_code error = (*log)->write(listing_log_line(entry, kind_word))) return error;
    }
  }
  return reporter->listing_finished(tally);
}

RunEnd drive_run(const RunSettings& settings, std::span<const TestEntry> entries, Reporter& reporter,
                 LogFile* log, const LoopConfig& config) {
  ReportDriver driver(reporter, log, settings.show_output);
  const auto start = std::chrono::steady_clock::now();
  // The handler hands the driver's result back to the loop for every event. The loop's own result
  // is the number of abandoned workers, which has to reach run_with_status on every path below.
  const std::size_t abandoned = run_execution_loop(
      settings, entries, config, [&](RunEvent&& event) { return driver.handle(std::move(event)); });
  // Looked at before the tally: after a failed report the counts may fall short, and the check
  // below would blame the wrong thing. The reporter's run_finished is skipped too.
  if (const std::error_code error = driver.error()) return {error, abandoned};

  RunTally& tally = driver.tally();
  tally.exec_time = std::chrono::duration_cast<Duration>(std::chrono::steady_clock::now() - start);
  const std::size_t reported = tally.passed + tally.failed + tally.ignored + tally.measured;
  // Every selected case must have landed in exactly one count: 5 passed, 1 failed, 1 ignored and 1
  // measured need a total of 8. With fail_fast the check is left out, because a run cut short
  // reports fewer cases than were selected.
  if (!settings.fail_fast && reported != tally.total) {
    fail_on_main_thread("internal error: " + std::to_string(reported) + " cases were reported, but " +
                        std::to_string(tally.total) + " were selected");
  }
  return {reporter.run_finished(tally), abandoned};
}

// An explicit mode wins over everything else, so Always colours even a pipe. Auto needs a terminal
// and captured output: with no_capture set it gives no colour, terminal or not.
bool use_color(ColorMode mode, bool no_capture, bool stdout_is_terminal) {
  switch (mode) {
    case ColorMode::Always: return true;
    case ColorMode::Never: return false;
    case ColorMode::Auto: break;
  }
  return stdout_is_terminal && !no_capture;
}

std::unique_ptr<Reporter> make_run_reporter(const RunSettings& settings, ConsoleSink sink, bool use_color,
                                            std::size_t name_width, bool multithreaded) {
  switch (settings.format) {
    case ReportFormat::Pretty:
      return make_pretty_reporter(std::move(sink), use_color, name_width, multithreaded,
                                  settings.time_limits);
    case ReportFormat::Terse:
      return make_terse_reporter(std::move(sink), use_color, name_width, multithreaded);
    case ReportFormat::Json: return make_json_reporter(std::move(sink));
    case ReportFormat::Junit: return make_junit_reporter(std::move(sink));
  }
  // Reached only when the format holds a value outside the enumerators, since each case above
  // returns. The callers test for null and stop the run.
  return nullptr;
}

std::unique_ptr<Reporter> make_listing_reporter(const RunSettings& settings, ConsoleSink sink) {
  switch (settings.format) {
    case ReportFormat::Pretty:
    // A JUnit listing uses the pretty reporter. A listing runs nothing, so colour, name width,
    // threads and time limits are all switched off.
    case ReportFormat::Junit: return make_pretty_reporter(std::move(sink), false, 0, false, std::nullopt);
    case ReportFormat::Terse: return make_terse_reporter(std::move(sink), false, 0, false);
    case ReportFormat::Json: return make_json_reporter(std::move(sink));
  }
  return nullptr;
}

}  // namespace gild
