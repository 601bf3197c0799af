/*
 * Turns the settings into the reporters that hear the events of a run or a listing. The format
 * picks one console reporter, and the others asked for are gathered beside it in a Parts, which
 * finally puts them behind a single fan-out. Parts hear events in the order they were added, so
 * the sequence of add calls in the two functions that build a whole set matters. A log or json
 * file that cannot be made stops the building with a FileFailure, and the parts gathered so far
 * are destroyed.
 */
#include "report/run_reporters.hpp"

#include <filesystem>
#include <string>
#include <utility>

#include "report/annotations.hpp"
#include "report/fan_out_reporter.hpp"
#include "report/log_file.hpp"
#include "report/reporters.hpp"
#include "report/rerun_file.hpp"
#include "report/slowest_cases.hpp"

namespace gild {
namespace {

// The parts of a fan-out, and which of them gives the verdict.
class Parts {
 public:
  void add(std::unique_ptr<Reporter> reporter) { all_.push_back(std::move(reporter)); }
  void add_file(std::unique_ptr<ResultFileReporter> file) {
    // The plain pointer is taken before the move empties `file`. It stays good while the finished
    // reporter lives, since moving a unique_ptr does not move the object it owns.
    made_.result_files.push_back(file.get());
    all_.push_back(std::move(file));
  }
  void add_verdict(std::unique_ptr<Reporter> reporter) {
    // The size before the add is the new part's index: 1 when a log was added first, 0 otherwise.
    verdict_from_ = all_.size();
    add(std::move(reporter));
  }

  // One reporter alone stays itself.
  RunReporters done() && {
    // Both callers always add the format's reporter, so a part that is alone is that one and no
    // verdict index is needed.
    if (all_.size() == 1) {
      made_.reporter = std::move(all_.front());
    } else {
      made_.reporter = std::make_unique<FanOutReporter>(std::move(all_), verdict_from_);
    }
    return std::move(made_);
  }

 private:
  std::vector<std::unique_ptr<Reporter>> all_;
  std::size_t verdict_from_ = 0;
  RunReporters made_;
};

// Adds nothing and succeeds when no log was asked for.
Expected<void, FileFailure> add_log(Parts& parts, const RunSettings& settings) {
  if (!settings.log_file) return {};
  Expected<std::unique_ptr<ResultFileReporter>> log = make_log_file_reporter(*settings.log_file);
  if (!log) return file_failure(*settings.log_file, log.error());
  parts.add_file(std::move(log).value());
  return {};
}

// The executable's file name, as the program name gives it.
std::string suite_name(const RunSettings& settings) {
  if (settings.arguments.empty()) return "test";
  // "out/unit_tests" gives "unit_tests"; "out/" has an empty file name and gives "test".
  std::string name = std::filesystem::path(settings.arguments.front()).filename().string();
  return name.empty() ? std::string("test") : name;
}

}  // namespace

bool use_color(ColorMode mode, bool no_capture, bool stdout_is_terminal, bool no_color) {
  switch (mode) {
    case ColorMode::Always: return true;
    case ColorMode::Never: return false;
    case ColorMode::Auto: break;
  }
  // Only Auto gets here. A terminal with capture turned off, for instance, still gives no colour.
  return stdout_is_terminal && !no_capture && !no_color;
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
  // Reached only by a value outside the four formats, as each of them returns above.
  return nullptr;
}

Expected<RunReporters, FileFailure> make_run_reporters(const RunSettings& settings, ConsoleSink sink,
                                                       bool use_color, std::size_t name_width,
                                                       bool multithreaded) {
  std::unique_ptr<Reporter> format =
      make_run_reporter(settings, std::move(sink), use_color, name_width, multithreaded);
  // A null format is not an error here: the caller receives a RunReporters whose `reporter` is
  // null.
  if (!format) return RunReporters{};
  Parts parts;
  // Opened before the format's reporter is added, so that the log hears each event first.
  if (Expected<void, FileFailure> added = add_log(parts, settings); !added) return std::move(added).error();
  parts.add_verdict(std::move(format));
  if (settings.junit_file)
    parts.add_file(make_junit_file_reporter(*settings.junit_file, suite_name(settings)));
  if (settings.json_file) {
    // The json file is opened now, so a bad path fails before the run starts. The JUnit file is
    // written when the run ends, and its error surfaces only through file_error().
    Expected<std::unique_ptr<ResultFileReporter>> json = make_json_file_reporter(*settings.json_file);
    if (!json) return file_failure(*settings.json_file, json.error());
    parts.add_file(std::move(json).value());
  }
  if (settings.github_annotations) parts.add(make_github_annotations_reporter());
  if (settings.warnings_file) parts.add_file(make_warnings_file_reporter(*settings.warnings_file));
  if (settings.rerun_failed_file) parts.add_file(make_rerun_file_reporter(*settings.rerun_failed_file));
  // Last, so that its lines follow the summary.
  if (settings.slowest) parts.add(make_slowest_cases_reporter(*settings.slowest));
  return std::move(parts).done();
}

std::unique_ptr<Reporter> make_listing_reporter(const RunSettings& settings, ConsoleSink sink) {
  switch (settings.format) {
    case ReportFormat::Pretty:
    // A listing goes without colour, name padding and time limits, whatever the settings say about
    // them.
    case ReportFormat::Junit: return make_pretty_reporter(std::move(sink), false, 0, false, std::nullopt);
    case ReportFormat::Terse: return make_terse_reporter(std::move(sink), false, 0, false);
    case ReportFormat::Json: return make_json_reporter(std::move(sink));
  }
  return nullptr;
}

Expected<RunReporters, FileFailure> make_listing_reporters(const RunSettings& settings, ConsoleSink sink) {
  std::unique_ptr<Reporter> format = make_listing_reporter(settings, std::move(sink));
  if (!format) return RunReporters{};
  Parts parts;
  // Added first, unlike in a run: the verdict index is 0 and the log hears each event after the
  // console.
  parts.add_verdict(std::move(format));
  if (Expected<void, FileFailure> added = add_log(parts, settings); !added) return std::move(added).error();
  return std::move(parts).done();
}

}  // namespace gild
