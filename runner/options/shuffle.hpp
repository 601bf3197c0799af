#pragma once
// The seeded order of a shuffled run: SipHash-1-3 with zero keys, so the same
// seed and the same selected names give the same order everywhere.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

#include "base/siphash.hpp"
#include "options/settings.hpp"

namespace gild {

namespace shuffle_detail {
inline constexpr std::uint64_t name_tag = 2;
inline constexpr std::uint8_t name_terminator = 0xFF;
inline constexpr std::uint64_t no_padding_mark = 0;  // cases are never padded
}  // namespace shuffle_detail

// Hash of the names in their current order; it makes the order depend on the
// selection as well as on the seed. `name_of(case)` gives a case's name.
template <class Cases, class NameOf>
std::uint64_t names_hash(const Cases& cases, NameOf name_of) {
  SipHasher13 hasher;
  hasher.write_u64(static_cast<std::uint64_t>(cases.size()));
  for (const auto& item : cases) {
    hasher.write_u64(shuffle_detail::name_tag);
    hasher.write(std::string_view(name_of(item)));
    hasher.write_byte(shuffle_detail::name_terminator);
    hasher.write_u64(shuffle_detail::no_padding_mark);
  }
  return hasher.finish();
}

// The generator's next state (and draw) after `state`.
std::uint64_t next_shuffle_draw(std::uint64_t state, std::uint64_t names) noexcept;

// Reorders `cases` in place: a Fisher-Yates walk driven by the seed.
template <class Cases, class NameOf>
void shuffle_order(std::uint64_t seed, Cases& cases, NameOf name_of) {
  const std::uint64_t names = names_hash(cases, name_of);
  std::uint64_t state = seed;
  const std::size_t n = cases.size();
  for (std::size_t i = 0; i < n; ++i) {
    state = next_shuffle_draw(state, names);
    const std::size_t j = i + static_cast<std::size_t>(state % (n - i));
    using std::swap;
    swap(cases[i], cases[j]);
  }
}

// Nanoseconds since 1970-01-01T00:00:00 UTC modulo 2^64; none before 1970.
std::optional<std::uint64_t> nanoseconds_since_epoch(std::chrono::system_clock::time_point now);

// The run's seed: `shuffle_seed`, else the wall clock when `shuffle` is set,
// else none. A clock before 1970 fails on the main thread.
std::optional<std::uint64_t> run_shuffle_seed(const RunSettings& settings);

}  // namespace gild
