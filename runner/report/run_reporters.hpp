#pragma once
// The reporters of a run or a listing, as the settings choose them: the
// format's console reporter, and the files asked for beside it -- the
// results log (log_file.hpp) and, for a run, the files of a test engine
// (result_file_reporters.hpp) -- all behind one fan-out reporter.

#include <cstddef>
#include <memory>
#include <vector>

#include "gild/expected.hpp"
#include "options/settings.hpp"
#include "report/reporter.hpp"
#include "report/result_file_reporters.hpp"
#include "report/result_files.hpp"
#include "report/sink.hpp"

namespace gild {

// Always, Never, or Auto: standard output is a terminal, capture is on and
// NO_COLOR asks for none (`no_color`: set and not empty).
bool use_color(ColorMode mode, bool no_capture, bool stdout_is_terminal, bool no_color);

struct RunReporters {
  std::unique_ptr<Reporter> reporter;
  // Those of `reporter`'s parts that write result files, in the order they
  // hear each event, to ask after the run whether they could.
  std::vector<const ResultFileReporter*> result_files;
};

// A run's: the log first, so that a case's line is in the log before the
// report shows the case; the format's reporter, whose verdict is the run's;
// then the engine's files. The log file is made here; the error is making it.
Expected<RunReporters, FileFailure> make_run_reporters(const RunSettings& settings, ConsoleSink sink,
                                                       bool use_color, std::size_t name_width,
                                                       bool multithreaded);

// A listing's: the format's reporter, then the log, which is made here.
Expected<RunReporters, FileFailure> make_listing_reporters(const RunSettings& settings, ConsoleSink sink);

// The format's reporter alone.
std::unique_ptr<Reporter> make_run_reporter(const RunSettings& settings, ConsoleSink sink, bool use_color,
                                            std::size_t name_width, bool multithreaded);

// Junit lists through the pretty reporter.
std::unique_ptr<Reporter> make_listing_reporter(const RunSettings& settings, ConsoleSink sink);

}  // namespace gild
