/*
 * Pins down the wording and number formats of console reports: grouped numbers, benchmark results,
 * durations, mode words and counted nouns. Apart from the last, each test walks a table of inputs
 * and exact expected texts, so padding and rounding are compared to the character. The functions
 * are called directly, without a reporter or sink.
 */
#include "report/console_text.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "report/reporters.hpp"

namespace {

using namespace std::chrono_literals;

struct NumberCase {
  double number;
  const char* text;
};

TEST(ConsoleText, ThousandsGroupingAndRounding) {
  // Two decimals are always shown, and inner groups keep their zeros: 1000001.5 becomes
  // 1,000,001.50. Negative numbers and NaN become 0.00, without a minus sign.
  const std::vector<NumberCase> cases = {
      {0, "0.00"},
      {7, "7.00"},
      {12.5, "12.50"},
      {999.994, "999.99"},
      {999.999, "1,000.00"},  // the rounding carries into a group
      {1000, "1,000.00"},
      {1005.5, "1,005.50"},
      {1234005.25, "1,234,005.25"},
      {1000000, "1,000,000.00"},
      {1000001.5, "1,000,001.50"},
      {999999.999, "1,000,000.00"},
      {1000000000, "1,000,000,000.00"},
      {1234567890.126, "1,234,567,890.13"},
      {1234567890123.0, "1234,567,890,123.00"},  // no group above 10^9
      {0.004, "0.00"},
      {0.006, "0.01"},
      {-3, "0.00"},
      {-0.0, "0.00"},
      {-0.004, "0.00"},
      {std::nan(""), "0.00"},
  };
  for (const NumberCase& c : cases) EXPECT_EQ(gild::thousands_text(c.number), c.text) << c.number;
}

struct SamplesCase {
  gild::BenchSamples samples;
  const char* text;
};

TEST(ConsoleText, BenchSamples) {
  // The samples list median, minimum and maximum first and the throughput last. The figure in
  // parentheses is maximum minus minimum: 1500 - 1000 gives 500.00. The median is right-aligned to
  // 14 characters, and a longer one is widened rather than cut. A throughput of 0 leaves out the
  // MB/s part.
  const std::vector<SamplesCase> cases = {
      {{1234.5, 1000, 1500, 0, 0}, "      1,234.50 ns/iter (+/- 500.00)"},
      {{12.5, 12, 13.75, 0, 0}, "         12.50 ns/iter (+/- 1.75)"},
      {{100, 0, 2000000, 0, 250}, "        100.00 ns/iter (+/- 2,000,000.00) = 250 MB/s"},
      {{99999999.5, 1, 2, 0, 1}, " 99,999,999.50 ns/iter (+/- 1.00) = 1 MB/s"},
      {{12345678901, 5, 5, 0, 0}, "12,345,678,901.00 ns/iter (+/- 0.00)"},
  };
  for (const SamplesCase& c : cases) EXPECT_EQ(gild::bench_samples_text(c.samples), c.text) << c.text;
}

struct DurationCase {
  gild::Duration duration;
  const char* case_text;
  const char* run_text;
};

TEST(ConsoleText, Durations) {
  // Case times have three decimals and run times two, each rounded from the full nanoseconds.
  // 4,999,999 ns gives 0.005s for a case but 0.00s for a run; rounding the already rounded 5 ms
  // again would give 0.01s. Halves round up, negative durations become zero, and long ones stay in
  // seconds.
  const std::vector<DurationCase> cases = {
      {0ns, "0.000s", "0.00s"},         {5ms, "0.005s", "0.01s"},         {4'999'999ns, "0.005s", "0.00s"},
      {1'499'999ns, "0.001s", "0.00s"}, {1'500'000ns, "0.002s", "0.00s"}, {126ms, "0.126s", "0.13s"},
      {520ms, "0.520s", "0.52s"},       {1250ms, "1.250s", "1.25s"},      {999'999'999ns, "1.000s", "1.00s"},
      {61'999ms, "61.999s", "62.00s"},  {3600s, "3600.000s", "3600.00s"}, {-5ms, "0.000s", "0.00s"},
  };
  for (const DurationCase& c : cases) {
    EXPECT_EQ(gild::case_duration_text(c.duration), c.case_text) << c.duration.count();
    EXPECT_EQ(gild::run_duration_text(c.duration), c.run_text) << c.duration.count();
  }
}

struct ModeCase {
  bool ignore;
  gild::ShouldFail should_fail;
  bool expect_build_failure;
  bool build_only;
  std::optional<std::string_view> word;
};

TEST(ConsoleText, ModeWord) {
  using gild::ShouldFail;
  // The rows fix the precedence: an ignored entry has no word whatever else is set, "should fail"
  // wins over both compile words, and "compile fail" wins over "compile".
  const std::vector<ModeCase> cases = {
      {false, ShouldFail::No(), false, false, std::nullopt},
      {false, ShouldFail::Yes(), false, false, "should fail"},
      {false, ShouldFail::YesWithText("boom"), false, false, "should fail"},
      {false, ShouldFail::Yes(), true, true, "should fail"},
      {false, ShouldFail::No(), true, true, "compile fail"},
      {false, ShouldFail::No(), false, true, "compile"},
      {true, ShouldFail::Yes(), true, true, std::nullopt},
  };
  for (const ModeCase& c : cases) {
    gild::TestEntry entry;
    entry.ignore = c.ignore;
    entry.should_fail = c.should_fail;
    entry.expect_build_failure = c.expect_build_failure;
    entry.build_only = c.build_only;
    EXPECT_EQ(gild::mode_word(entry), c.word)
        << c.ignore << static_cast<int>(c.should_fail.mode) << c.expect_build_failure << c.build_only;
  }
}

TEST(ConsoleText, CountPhrase) {
  // Only a count of 1 takes the singular; zero is plural.
  EXPECT_EQ(gild::count_phrase(0, "test"), "0 tests");
  EXPECT_EQ(gild::count_phrase(1, "test"), "1 test");
  EXPECT_EQ(gild::count_phrase(9, "benchmark"), "9 benchmarks");
}

}  // namespace
