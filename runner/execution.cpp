/*
 * Turns the settings into one run on standard output. run_console settles the worker count and
 * colour, moves the console sink into a reporter, wraps that with the result files, then prepares
 * the log and the shard's status file before handing everything to drive_run. The reporter and the
 * log stay owned here and are only lent to drive_run, so both outlive that call.
 */
#include "execution.hpp"

#include <unistd.h>

#include <optional>
#include <utility>

#include "console_driver.hpp"
#include "failure_report.hpp"
#include "log_file.hpp"
#include "report/reporters.hpp"
#include "report/result_file_reporter.hpp"
#include "shard.hpp"

namespace gild {

bool use_color(ColorMode mode, bool no_capture, bool stdout_is_terminal) {
  switch (mode) {
    case ColorMode::Always:
      return true;
    case ColorMode::Never:
      return false;
    case ColorMode::Auto:
      break;
  }
  // Auto needs both conditions: a terminal with capture switched off still gets no colour.
  return stdout_is_terminal && !no_capture;
}

std::unique_ptr<Reporter> make_run_reporter(const RunSettings& settings, ConsoleSink sink, bool use_color,
                                            std::size_t name_width, bool multithreaded) {
  switch (settings.format) {
    case ReportFormat::Pretty:
      return make_pretty_reporter(std::move(sink), use_color, name_width, multithreaded, settings.time_limits);
    case ReportFormat::Terse:
      return make_terse_reporter(std::move(sink), use_color, name_width, multithreaded);
    case ReportFormat::Json:
      return make_json_reporter(std::move(sink));
    case ReportFormat::Junit:
      return make_junit_reporter(std::move(sink));
  }
  // Reached only when the format matches no case above; run_console turns the null into a failure
  // on the main thread.
  return nullptr;
}

std::unique_ptr<Reporter> make_listing_reporter(const RunSettings& settings, ConsoleSink sink) {
  switch (settings.format) {
    case ReportFormat::Pretty:
    case ReportFormat::Junit:
      // A listing passes no colour, a zero name width and no time limits, whatever the settings
      // ask for.
      return make_pretty_reporter(std::move(sink), false, 0, false, std::nullopt);
    case ReportFormat::Terse:
      return make_terse_reporter(std::move(sink), false, 0, false);
    case ReportFormat::Json:
      return make_json_reporter(std::move(sink));
  }
  return nullptr;
}

RunConsoleEnd run_console(const RunSettings& settings, std::span<const TestEntry> entries) {
  // The worker count comes first: a bad thread-count variable stops the run
  // before anything is reported.
  const std::size_t workers = settings.test_threads ? static_cast<std::size_t>(*settings.test_threads)
                                                    : thread_count();
  const bool color = use_color(settings.color, settings.no_capture, ::isatty(STDOUT_FILENO) == 1);
  // Without colour the terminal description would go unused: skip reading it.
  ConsoleSink sink = color ? ConsoleSink::standard_output() : ConsoleSink::plain_standard_output();
  // With a single worker the reporter is told that the run is not multithreaded.
  std::unique_ptr<Reporter> reporter =
      make_run_reporter(settings, std::move(sink), color, name_width(entries), workers > 1);
  if (!reporter) fail_on_main_thread("internal error: no reporter for the chosen format");
  reporter = with_result_files(std::move(reporter), settings);

  std::optional<LogFile> log;
  if (settings.log_file) {
    Expected<LogFile> created = LogFile::create(*settings.log_file);
    // drive_run has not been called yet, so the count of abandoned workers is 0 here and in the
    // shard error below.
    if (!created) return {created.error(), 0};
    log.emplace(std::move(created).value());
  }
  if (settings.shard) {
    if (const std::error_code error = touch_status_file(*settings.shard)) return {error, 0};
  }
  const LoopConfig config{workers};
  RunEnd end = drive_run(settings, entries, *reporter, log ? &*log : nullptr, config);
  return {std::move(end.succeeded), end.abandoned};
}

}  // namespace gild
