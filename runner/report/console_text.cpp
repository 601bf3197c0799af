#include "report/console_text.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace gild {
namespace {

// `duration` in units of 10^-`decimals` seconds, rounded half up, written as
// seconds with that many decimals and "s".
std::string seconds_with_decimals(Duration duration, int decimals) {
  std::uint64_t unit_ns = 1'000'000'000;
  for (int i = 0; i < decimals; ++i) unit_ns /= 10;
  const std::uint64_t ns = duration.count() < 0 ? 0 : static_cast<std::uint64_t>(duration.count());
  const std::uint64_t units = (ns + unit_ns / 2) / unit_ns;
  std::uint64_t per_second = 1;
  for (int i = 0; i < decimals; ++i) per_second *= 10;
  char text[48];
  std::snprintf(text, sizeof text, "%llu.%0*llus", static_cast<unsigned long long>(units / per_second),
                decimals, static_cast<unsigned long long>(units % per_second));
  return text;
}

}  // namespace

std::optional<std::string_view> mode_word(const TestEntry& entry) {
  if (entry.ignore) return std::nullopt;
  if (entry.should_fail.expects_failure()) return should_fail_word;
  if (entry.expect_build_failure) return "compile fail";
  if (entry.build_only) return "compile";
  return std::nullopt;
}

std::string case_duration_text(Duration duration) { return seconds_with_decimals(duration, 3); }

std::string run_duration_text(Duration duration) { return seconds_with_decimals(duration, 2); }

std::string thousands_text(double number) {
  // Negative numbers, NaN and negative zero (which "%.2f" would print as
  // "-0.00") are all shown as zero.
  if (!(number > 0)) number = 0;
  // Rounding the whole number first lets a carry out of the decimals reach
  // the groups (999,999.999 reads 1,000,000.00, not 999,1000.00).
  char rounded[352];
  std::snprintf(rounded, sizeof rounded, "%.2f", number);
  const std::string_view text(rounded);
  const std::size_t point = text.find('.');
  if (point == std::string_view::npos) return std::string(text);  // inf

  const std::string_view whole = text.substr(0, point);
  // Groups stop at 10^9: whatever lies above is written whole in front.
  const std::size_t groups = std::min<std::size_t>((whole.size() - 1) / 3, 3);
  const std::size_t lead = whole.size() - 3 * groups;
  std::string result(whole.substr(0, lead));
  for (std::size_t pos = lead; pos < whole.size(); pos += 3) {
    result += ',';
    result.append(whole.substr(pos, 3));
  }
  result.append(text.substr(point));
  return result;
}

std::string count_phrase(std::size_t count, std::string_view singular) {
  std::string phrase = std::to_string(count) + " " + std::string(singular);
  if (count != 1) phrase += 's';
  return phrase;
}

std::string bench_samples_text(const BenchSamples& samples) {
  const std::string median = thousands_text(samples.median_ns);
  std::string text;
  if (median.size() < 14) text.assign(14 - median.size(), ' ');
  text += median;
  text += " ns/iter (+/- ";
  text += thousands_text(samples.max_ns - samples.min_ns);
  text += ')';
  if (samples.mb_per_second != 0) text += " = " + std::to_string(samples.mb_per_second) + " MB/s";
  return text;
}

std::string long_running_text(std::string_view name) {
  return "test " + std::string(name) + " has been running for over " +
         std::to_string(long_running_mark.count()) + " seconds\n";
}

}  // namespace gild
