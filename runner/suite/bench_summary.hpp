#pragma once
// The summary of a benchmark's samples, apart from taking them.

#include <cstdint>
#include <vector>

#include "gild/bench.hpp"

namespace gild {

// Median (the mean of the middle pair for an even count), minimum, maximum
// and sum of nanoseconds per iteration; MB/s from the median when
// `bytes_per_iteration` is not 0. `per_iteration` must not be empty.
BenchSamples summarize_samples(std::vector<double> per_iteration, std::uint64_t bytes_per_iteration);

}  // namespace gild
