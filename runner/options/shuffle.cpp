/*
 * Settles the seed of a shuffled run and produces its draws. Each draw hashes the previous one
 * together with the hash of the names, so those two numbers fix the whole sequence.
 */
#include "options/shuffle.hpp"

#include "process/failure_report.hpp"

namespace gild {

std::uint64_t next_shuffle_draw(std::uint64_t state, std::uint64_t names) noexcept {
  SipHasher13 hasher;
  hasher.write_u64(state);
  hasher.write_u64(names);
  return hasher.finish();
}

std::optional<std::uint64_t> nanoseconds_since_epoch(std::chrono::system_clock::time_point now) {
  const auto since = now.time_since_epoch();
  // The cast below would turn a negative count into a huge seed.
  if (since < std::chrono::system_clock::duration::zero()) return std::nullopt;
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(since).count());
}

std::optional<std::uint64_t> run_shuffle_seed(const RunSettings& settings) {
  // A given seed counts even when `shuffle` is off.
  if (settings.shuffle_seed) return settings.shuffle_seed;
  if (!settings.shuffle) return std::nullopt;
  const std::optional<std::uint64_t> now = nanoseconds_since_epoch(std::chrono::system_clock::now());
  if (!now) fail_on_main_thread("Failed to get system time: the system clock is set before 1970");
  return now;
}

}  // namespace gild
