/*
 * Reads the isolation mode and the time limit of a case from the environment. parse_seconds checks
 * the shape of the text first and then computes in whole nanoseconds, without floating point.
 * read_isolation_settings stops at the first bad value, by which time settings.isolation may
 * already have been changed.
 */
#include "options/isolation_settings.hpp"

#include <chrono>
#include <cstdint>

#include "gild/decimal.hpp"

namespace gild {
namespace {

constexpr std::size_t max_fraction_digits = 9;
// Far beyond any case's time, and well inside what a Duration holds, a
// deadline that far from now included.
constexpr std::uint64_t max_seconds = std::uint64_t{1} << 32;

// True for empty text as well, so parse_seconds tests for emptiness separately.
bool all_digits(std::string_view text) {
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

}  // namespace

std::optional<Duration> parse_seconds(std::string_view text) {
  const std::size_t point = text.find('.');
  const std::string_view whole = text.substr(0, point);
  const std::string_view fraction =
      point == std::string_view::npos ? std::string_view() : text.substr(point + 1);
  if (whole.empty() || !all_digits(whole) || !all_digits(fraction)) return std::nullopt;
  // A point needs digits on both sides: "2." fails here, and ".5" has already failed for its empty
  // whole part.
  if (point != std::string_view::npos && (fraction.empty() || fraction.size() > max_fraction_digits)) {
    return std::nullopt;
  }
  const Expected<std::uint64_t, DecimalError> seconds = parse_u64(whole);
  if (!seconds) return std::nullopt;
  std::uint64_t nanoseconds = 0;
  for (std::size_t i = 0; i < max_fraction_digits; ++i) {
    // Missing digits count as zeros on the right, so "0.5" becomes 5 followed by eight zeros,
    // 500000000 nanoseconds.
    nanoseconds =
        nanoseconds * 10 + (i < fraction.size() ? static_cast<std::uint64_t>(fraction[i] - '0') : 0);
  }
  // The whole value, fraction and all, must stay within the limit.
  if (*seconds > max_seconds || (*seconds == max_seconds && nanoseconds > 0)) return std::nullopt;
  // The limit is checked before this sum: 2^32 seconds is about 4.3e18 nanoseconds, which still
  // fits a signed 64-bit count.
  const Duration total = std::chrono::seconds(*seconds) + std::chrono::nanoseconds(nanoseconds);
  // Refuses "0" and "0.0", which are well formed but give no time at all.
  if (total <= Duration::zero()) return std::nullopt;
  return total;
}

Expected<void, std::string> read_isolation_settings(const EnvLookup& env, const RunOptions& options,
                                                    RunSettings& settings) {
  settings.isolation = options.isolation;
  if (const std::optional<std::string> value = env(isolation_variable)) {
    if (*value == "process") {
      settings.isolation = Isolation::Process;
    } else if (*value == "thread") {
      settings.isolation = Isolation::Thread;
    } else {
      return std::string(isolation_variable) + " is `" + *value + "`, should be `process` or `thread`.";
    }
  }
  // An unset variable leaves settings.case_timeout as the caller had it.
  if (const std::optional<std::string> value = env(case_timeout_variable)) {
    const std::optional<Duration> limit = parse_seconds(*value);
    if (!limit) {
      return std::string(case_timeout_variable) + " is `" + *value +
             "`, should be a positive number of seconds (for example 2 or 0.5).";
    }
    settings.case_timeout = limit;
  }
  return {};
}

}  // namespace gild
