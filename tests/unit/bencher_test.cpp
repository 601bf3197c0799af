/*
 * Tests the bencher in two ways. Bencher objects time real closures, where timings vary from run
 * to run, so those tests assert call counts and relations between the statistics.
 * summarize_samples is then given fixed sample lists, where exact results can be asserted. In the
 * Bencher tests the summary is read after iter has returned, and the byte count that throughput
 * needs is set before iter.
 */
#include "gild/bench.hpp"
#include "suite/bench_summary.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

namespace {

using gild::Bencher;
using namespace std::chrono_literals;

TEST(Bencher, OnceCallsTheBodyOnceAndMeasuresNothing) {
  Bencher bencher(Bencher::Mode::Once);
  int calls = 0;
  bencher.iter([&calls] { ++calls; });
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(bencher.summary().has_value());
}

TEST(Bencher, MeasureSummarisesSamplesOfManyIterations) {
  Bencher bencher(Bencher::Mode::Measure);
  std::uint64_t calls = 0;
  bencher.iter([&calls] { return ++calls; });
  ASSERT_TRUE(bencher.summary().has_value());
  const gild::BenchSamples& samples = *bencher.summary();
  // A trivial body is batched: far more calls than samples.
  EXPECT_GT(calls, 1000u);
  EXPECT_LE(samples.min_ns, samples.median_ns);
  EXPECT_LE(samples.median_ns, samples.max_ns);
  EXPECT_GE(samples.sum_ns, samples.max_ns);
  // With at most 50 samples, none above the maximum, the sum cannot pass 50 times the maximum.
  EXPECT_LE(samples.sum_ns, samples.max_ns * 50);
  // No set_bytes call was made, so there is no throughput to report.
  EXPECT_EQ(samples.mb_per_second, 0u);
}

TEST(Bencher, SlowBodyIsSampledWithinTheTimeBudget) {
  Bencher bencher(Bencher::Mode::Measure);
  int calls = 0;
  bencher.iter([&calls] {
    ++calls;
    std::this_thread::sleep_for(25ms);
  });
  ASSERT_TRUE(bencher.summary().has_value());
  const gild::BenchSamples& samples = *bencher.summary();
  // One iteration per sample; sampling stops once 300 ms are used, so at
  // most one calibration call and twelve samples of at least 25 ms.
  EXPECT_GE(calls, 2);
  EXPECT_LE(calls, 13);
  EXPECT_GE(samples.min_ns, 25e6);
  // One call may be calibration and not a sample, hence calls - 1: 13 calls leave at least 12
  // samples, none shorter than the minimum.
  EXPECT_GE(samples.sum_ns, samples.min_ns * (calls - 1));
}

TEST(Bencher, ThroughputFollowsTheMedian) {
  Bencher bencher(Bencher::Mode::Measure);
  bencher.set_bytes(4096);
  std::uint64_t sink = 0;
  bencher.iter([&sink] {
    for (int i = 0; i < 64; ++i) sink += static_cast<std::uint64_t>(i);
    gild::black_box(sink);
  });
  ASSERT_TRUE(bencher.summary().has_value());
  const gild::BenchSamples& samples = *bencher.summary();
  // Cut to whole nanoseconds and raised to at least 1, which also keeps the division below from
  // dividing by zero.
  const auto median = static_cast<std::uint64_t>(std::max(samples.median_ns, 1.0));
  // Bytes per nanosecond times 1000 is megabytes (10^6 bytes) per second: 4096 bytes in 1000 ns
  // give 4096.
  EXPECT_EQ(samples.mb_per_second, std::uint64_t{4096} * 1000 / median);
  EXPECT_GT(samples.mb_per_second, 0u);
}

struct SummaryRow {
  std::vector<double> samples;
  std::uint64_t bytes;
  double median, min, max, sum;
  std::uint64_t mb_per_second;
};

// Samples come unsorted on purpose. An even count takes the mean of the two middle values, so 4,
// 3, 2, 1 gives 2.5.
TEST(Bencher, SummaryTable) {
  const SummaryRow rows[] = {
      {{5}, 0, 5, 5, 5, 5, 0},
      {{9, 1, 5}, 0, 5, 1, 9, 15, 0},
      {{200, 2, 200, 2}, 0, 101, 2, 200, 404, 0},
      {{4, 3, 2, 1}, 0, 2.5, 1, 4, 10, 0},
      {{1000, 1000}, 4096, 1000, 1000, 1000, 2000, 4096},
      {{250.9, 250.9, 251}, 1000, 250.9, 250.9, 251, 752.8, 4000},  // the median cut to 250 ns
      {{0.25, 0.5}, 10, 0.375, 0.25, 0.5, 0.75, 10000},             // a median under 1 ns counts as 1
  };
  for (const SummaryRow& row : rows) {
    const gild::BenchSamples summary = gild::summarize_samples(row.samples, row.bytes);
    EXPECT_DOUBLE_EQ(summary.median_ns, row.median) << row.samples.size();
    EXPECT_DOUBLE_EQ(summary.min_ns, row.min);
    EXPECT_DOUBLE_EQ(summary.max_ns, row.max);
    EXPECT_DOUBLE_EQ(summary.sum_ns, row.sum);
    EXPECT_EQ(summary.mb_per_second, row.mb_per_second);
  }
}

}  // namespace
