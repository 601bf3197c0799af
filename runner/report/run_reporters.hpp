#pragma once
// The reporters of a run or a listing, as the settings choose them: the
// format's console reporter, and for a run the files a test engine asked for
// beside it (result_file_reporters.hpp).

#include <cstddef>
#include <memory>
#include <vector>

#include "options/settings.hpp"
#include "report/reporter.hpp"
#include "report/result_file_reporters.hpp"
#include "report/sink.hpp"

namespace gild {

// Always, Never, or Auto: standard output is a terminal and capture is on.
bool use_color(ColorMode mode, bool no_capture, bool stdout_is_terminal);

struct RunReporters {
  std::unique_ptr<Reporter> reporter;
  // Those of `reporter`'s parts that write result files, to ask after the
  // run whether they could.
  std::vector<const ResultFileReporter*> result_files;
};

RunReporters make_run_reporters(const RunSettings& settings, ConsoleSink sink, bool use_color,
                                std::size_t name_width, bool multithreaded);

// The format's reporter alone.
std::unique_ptr<Reporter> make_run_reporter(const RunSettings& settings, ConsoleSink sink, bool use_color,
                                            std::size_t name_width, bool multithreaded);

// Junit lists through the pretty reporter.
std::unique_ptr<Reporter> make_listing_reporter(const RunSettings& settings, ConsoleSink sink);

}  // namespace gild
