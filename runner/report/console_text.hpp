#pragma once
// Texts the pretty and terse reports share: names, mode words, durations and
// benchmark figures.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "case/outcome.hpp"
#include "gild/bench.hpp"
#include "options/settings.hpp"

namespace gild {

inline constexpr std::string_view should_fail_word = "should fail";

// The word shown between the name and " ... ", if any. Ignored entries have
// none, whatever else they are marked with.
std::optional<std::string_view> mode_word(const TestEntry& entry);

// Seconds with three decimals and "s" (0.005s).
std::string case_duration_text(Duration duration);
// Seconds with two decimals and "s" (0.52s).
std::string run_duration_text(Duration duration);

// A non-negative number with two decimals and comma-separated thousands
// (1,234,005.25; 12.50).
std::string thousands_text(double number);

// "test <name> has been running for over 60 seconds\n": the warning about a
// case past long_running_mark, on the console and in the warnings file.
std::string long_running_text(std::string_view name);

// "1 test", "0 tests", "9 benchmarks".
std::string count_phrase(std::size_t count, std::string_view singular);

// "<median, 14 wide> ns/iter (+/- <max - min>)[ = <n> MB/s]"; also the
// benchmark's word in the log file.
std::string bench_samples_text(const BenchSamples& samples);

}  // namespace gild
