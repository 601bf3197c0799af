#pragma once
// Construction of the four report formats. Each reporter owns its sink.

#include <cstddef>
#include <memory>
#include <optional>

#include "options/settings.hpp"
#include "report/reporter.hpp"
#include "report/sink.hpp"

namespace gild {

std::unique_ptr<Reporter> make_pretty_reporter(ConsoleSink sink, bool use_color, std::size_t name_width,
                                               bool multithreaded, std::optional<TimeLimits> time_limits);
std::unique_ptr<Reporter> make_terse_reporter(ConsoleSink sink, bool use_color, std::size_t name_width,
                                              bool multithreaded);
std::unique_ptr<Reporter> make_json_reporter(ConsoleSink sink);
std::unique_ptr<Reporter> make_junit_reporter(ConsoleSink sink);

}  // namespace gild
