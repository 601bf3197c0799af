#pragma once
// Construction of the four report formats. Each reporter owns its sink.

#include <cstddef>
#include <cstdint>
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
// The json event stream; in a result file (GILD_JSON_FILE) its first line
// names the stream's version, and a failed case's line carries the place
// and message of its first failed check as members of their own, after a
// "check" line for each of its failed checks.
enum class JsonStream { Console, ResultFile };
inline constexpr std::uint64_t json_file_version = 1;
std::unique_ptr<Reporter> make_json_reporter(ConsoleSink sink, JsonStream stream = JsonStream::Console);
std::unique_ptr<Reporter> make_junit_reporter(ConsoleSink sink);

}  // namespace gild
