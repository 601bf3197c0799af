// Measuring a benchmark body. The count of iterations per sample is grown
// until one sample takes about a millisecond, so that the clock's resolution
// and the call overhead vanish in it; then up to 50 samples are taken, and
// sampling stops early once they have used 300 ms (at least one is always
// taken). Each sample gives nanoseconds per iteration; the summary is their
// median, minimum, maximum and sum.
#include <algorithm>
#include <chrono>
#include <utility>
#include <vector>

#include "gild/bench.hpp"
#include "suite/bench_summary.hpp"

namespace gild {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::chrono::nanoseconds target_sample_time = std::chrono::milliseconds(1);
constexpr std::chrono::nanoseconds sampling_budget = std::chrono::milliseconds(300);
constexpr std::size_t sample_count = 50;
constexpr std::uint64_t max_iterations = std::uint64_t{1} << 40;

std::chrono::nanoseconds time_batch(void (*batch)(void*, std::uint64_t), void* context,
                                    std::uint64_t iterations) {
  const auto start = Clock::now();
  batch(context, iterations);
  return Clock::now() - start;
}

double median_of_sorted(const std::vector<double>& sorted) {
  const std::size_t middle = sorted.size() / 2;
  if (sorted.size() % 2 == 1) return sorted[middle];
  return (sorted[middle - 1] + sorted[middle]) / 2;
}

}  // namespace

BenchSamples summarize_samples(std::vector<double> per_iteration, std::uint64_t bytes_per_iteration) {
  BenchSamples samples;
  for (const double value : per_iteration) samples.sum_ns += value;
  std::sort(per_iteration.begin(), per_iteration.end());
  samples.median_ns = median_of_sorted(per_iteration);
  samples.min_ns = per_iteration.front();
  samples.max_ns = per_iteration.back();
  if (bytes_per_iteration != 0) {
    // Bytes per nanosecond times 1000 is MB/s; a median below 1 ns counts as 1.
    const auto median = static_cast<std::uint64_t>(std::max(samples.median_ns, 1.0));
    samples.mb_per_second = bytes_per_iteration * 1000 / median;
  }
  return samples;
}

void Bencher::run_batches(void (*batch)(void*, std::uint64_t), void* context) {
  if (mode_ == Mode::Once) {
    batch(context, 1);
    return;
  }

  std::uint64_t iterations = 1;
  std::chrono::nanoseconds elapsed = time_batch(batch, context, iterations);
  while (elapsed < target_sample_time && iterations < max_iterations) {
    // Aim straight at the target from the last measurement, growing at most
    // tenfold at a time in case the first, cold batches were slow.
    const double ratio = static_cast<double>(target_sample_time.count()) /
                         static_cast<double>(std::max<std::int64_t>(elapsed.count(), 1));
    const double scale = std::clamp(ratio * 1.1, 2.0, 10.0);
    iterations =
        std::min(max_iterations, static_cast<std::uint64_t>(static_cast<double>(iterations) * scale));
    elapsed = time_batch(batch, context, iterations);
  }

  std::vector<double> per_iteration;
  per_iteration.reserve(sample_count);
  std::chrono::nanoseconds spent{0};
  while (per_iteration.size() < sample_count && (per_iteration.empty() || spent < sampling_budget)) {
    const std::chrono::nanoseconds sample = time_batch(batch, context, iterations);
    spent += sample;
    per_iteration.push_back(static_cast<double>(sample.count()) / static_cast<double>(iterations));
  }

  summary_ = summarize_samples(std::move(per_iteration), bytes_);
}

}  // namespace gild
