/*
 * Builds the reporters that a run or a listing drives, picked by the format in the settings.
 * make_run_reporters starts from make_run_reporter's console reporter and, when result files are
 * asked for, joins it and the file reporters behind one FanOutReporter, so the caller still drives
 * a single Reporter. The sink is moved along into the console reporter.
 */
#include "report/run_reporters.hpp"

#include <utility>

#include "report/fan_out_reporter.hpp"
#include "report/reporters.hpp"

namespace gild {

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
  // Reached only when format holds none of the enumerators above; make_run_reporters checks for
  // this null.
  return nullptr;
}

RunReporters make_run_reporters(const RunSettings& settings, ConsoleSink sink, bool use_color,
                                std::size_t name_width, bool multithreaded) {
  RunReporters made{make_run_reporter(settings, std::move(sink), use_color, name_width, multithreaded), {}};
  // With no file asked for, the console reporter goes back unwrapped and result_files stays empty.
  if (!made.reporter || (!settings.junit_file && !settings.warnings_file)) return made;
  std::vector<std::unique_ptr<Reporter>> all;
  all.push_back(std::move(made.reporter));
  const auto add = [&](std::unique_ptr<ResultFileReporter> file) {
    // The raw pointer must be taken before the move below leaves `file` null. It owns nothing, so
    // it must not be used once made.reporter is gone.
    made.result_files.push_back(file.get());
    all.push_back(std::move(file));
  };
  if (settings.junit_file) add(make_junit_file_reporter(*settings.junit_file));
  if (settings.warnings_file) add(make_warnings_file_reporter(*settings.warnings_file));
  made.reporter = std::make_unique<FanOutReporter>(std::move(all));
  return made;
}

std::unique_ptr<Reporter> make_listing_reporter(const RunSettings& settings, ConsoleSink sink) {
  switch (settings.format) {
    case ReportFormat::Pretty:
    case ReportFormat::Junit: return make_pretty_reporter(std::move(sink), false, 0, false, std::nullopt);
    case ReportFormat::Terse: return make_terse_reporter(std::move(sink), false, 0, false);
    case ReportFormat::Json: return make_json_reporter(std::move(sink));
  }
  return nullptr;
}

}  // namespace gild
