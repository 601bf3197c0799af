#pragma once
// The runner's main loop seen from run_main: a run or a listing of the
// selected entries, with the report format the settings name.

#include <cstddef>
#include <memory>
#include <span>
#include <system_error>

#include "gild/entry.hpp"
#include "gild/expected.hpp"
#include "report/sink.hpp"
#include "reporter.hpp"
#include "selection.hpp"
#include "settings.hpp"
#include "shuffle.hpp"
#include "thread_count.hpp"

namespace gild {

// Always, Never, or Auto: standard output is a terminal and capture is on.
bool use_color(ColorMode mode, bool no_capture, bool stdout_is_terminal);

std::unique_ptr<Reporter> make_run_reporter(const RunSettings& settings, ConsoleSink sink, bool use_color,
                                            std::size_t name_width, bool multithreaded);
// Junit lists through the pretty reporter.
std::unique_ptr<Reporter> make_listing_reporter(const RunSettings& settings, ConsoleSink sink);

struct RunConsoleEnd {
  Expected<bool> succeeded;   // true when no case failed, or the run's I/O error
  std::size_t abandoned = 0;  // workers left running (fail-fast stop, I/O error)
};

// One run on standard output.
RunConsoleEnd run_console(const RunSettings& settings, std::span<const TestEntry> entries);

// One listing on standard output.
std::error_code list_console(const RunSettings& settings, std::span<const TestEntry> entries);

}  // namespace gild
