// Number texts of the reports: thousands_text in its grouped layout, the
// console durations with their fixed decimals, and the shortest decimal of
// float_text and float_seconds_text, each read back against the value.
//
// Input: eight bytes taken as a double, eight as nanoseconds.

#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz/checks/byte_reader.hpp"
#include "fuzz/checks/number_check.hpp"
#include "fuzz/checks/require.hpp"
#include "report/console_text.hpp"
#include "report/json_text.hpp"

namespace {

double read_back(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

void check_thousands(double number) {
  const std::string text = gild::thousands_text(number);
  if (std::isinf(number) && number > 0) {
    fuzz::require(text == "inf", "thousands_text of infinity", text);
    return;
  }
  const fuzz::GroupedNumber grouped = fuzz::read_grouped_number(text);
  fuzz::require(grouped.error.empty(), "thousands_text layout", grouped.error + " in " + text);
  // Negative numbers and NaN are shown as zero.
  const double shown = number >= 0 ? number : 0;
  const double difference = std::fabs(read_back(grouped.plain) - shown);
  fuzz::require(difference <= 0.005 + shown * 1e-15, "thousands_text is the number to two decimals",
                text + " for " + std::to_string(shown));
}

void check_duration(gild::Duration duration) {
  const std::int64_t ns = duration.count() < 0 ? 0 : duration.count();
  const auto unsigned_ns = static_cast<std::uint64_t>(ns);
  const struct {
    std::string text;
    int decimals;
    std::uint64_t unit_ns;
  } texts[] = {
      {gild::case_duration_text(duration), 3, 1'000'000},
      {gild::run_duration_text(duration), 2, 10'000'000},
  };
  for (const auto& shown : texts) {
    const fuzz::DurationRead read = fuzz::read_duration_text(shown.text, shown.decimals);
    fuzz::require(read.error.empty(), "duration text layout", read.error + " in " + shown.text);
    // Rounded to the nearest unit, halves up: the unit shown lies within
    // half a unit below or less than half a unit above the duration.
    const std::uint64_t half = shown.unit_ns / 2;
    const bool nearest = read.units <= (unsigned_ns + half) / shown.unit_ns &&
                         read.units * shown.unit_ns + shown.unit_ns > unsigned_ns + half;
    fuzz::require(nearest, "duration text rounds to the nearest unit",
                  shown.text + " for " + std::to_string(ns) + " ns");
  }
}

void check_float_text(double value) {
  if (!std::isfinite(value)) return;  // the reports only write measured, finite values
  const std::string text = gild::float_text(value);
  fuzz::require(fuzz::is_plain_decimal(text), "float_text is a plain decimal", text);
  fuzz::require(read_back(text) == value, "float_text reads back", text);
  const std::size_t point = text.find('.');
  if (point == std::string::npos) return;
  // No decimal with one digit fewer reads back to the value.
  const std::string shorter = text.substr(0, text.size() - 1);
  for (const std::string& candidate : {shorter, fuzz::next_decimal_up(shorter)}) {
    fuzz::require(read_back(candidate) != value, "float_text is the shortest",
                  std::string(text).append(" against ").append(candidate));
  }
}

void check_float_seconds_text(gild::Duration duration) {
  const std::string text = gild::float_seconds_text(duration);
  fuzz::require(fuzz::is_plain_decimal(text), "float_seconds_text is a plain decimal", text);
  const double seconds = static_cast<double>(duration.count()) / 1e9;
  fuzz::require(std::fabs(read_back(text) - seconds) <= std::fabs(seconds) * 1e-15 + 1e-18,
                "float_seconds_text is the duration in seconds",
                text + " for " + std::to_string(duration.count()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::ByteReader reader(std::string_view(reinterpret_cast<const char*>(data), size));
  const auto number = reader.eight_bytes<double>();
  const gild::Duration duration(reader.eight_bytes<std::int64_t>());
  check_thousands(number);
  check_thousands(std::fabs(number));
  check_float_text(number);
  check_duration(duration);
  check_float_seconds_text(duration);
  return 0;
}
