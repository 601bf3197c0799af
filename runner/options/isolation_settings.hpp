#pragma once
// The environment's say on isolation and the hard limit of a case's time.

#include <optional>
#include <string>
#include <string_view>

#include "gild/expected.hpp"
#include "gild/run_options.hpp"
#include "options/environment.hpp"
#include "options/settings.hpp"
#include "options/variables.hpp"

namespace gild {

// Seconds as a decimal number: digits, optionally a point and up to nine more
// digits (2, 0.5, 10.25); more than zero and at most 2^32 (4294967296). None
// when the text is not one, or out of that range.
std::optional<Duration> parse_seconds(std::string_view text);

// Sets settings.isolation (the variable wins over `options`) and
// settings.case_timeout; the error is the line to stop with.
Expected<void, std::string> read_isolation_settings(const EnvLookup& env, const RunOptions& options,
                                                    RunSettings& settings);

}  // namespace gild
