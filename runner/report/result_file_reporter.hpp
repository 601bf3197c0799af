#pragma once
// The console reporter plus the files a test engine asked for: the run's JUnit
// document, made by a second JUnit reporter fed the same events and written
// whole when the run ends, and each long-running warning appended as a line.

#include <memory>

#include "reporter.hpp"
#include "settings.hpp"

namespace gild {

// `console` itself when the settings name neither file.
std::unique_ptr<Reporter> with_result_files(std::unique_ptr<Reporter> console, const RunSettings& settings);

}  // namespace gild
