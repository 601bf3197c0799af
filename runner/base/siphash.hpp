#pragma once
// SipHash-1-3 (one compression round per block, three finalisation rounds),
// fed incrementally. The shuffle hashes with both keys zero so that a seed
// gives the same order on every platform.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace gild {

class SipHasher13 {
 public:
  explicit SipHasher13(std::uint64_t key0 = 0, std::uint64_t key1 = 0) noexcept;

  void write(std::string_view bytes) noexcept;
  void write_byte(std::uint8_t byte) noexcept;
  // Eight bytes, little-endian.
  void write_u64(std::uint64_t value) noexcept;

  // The hash of everything written so far; the hasher stays usable.
  std::uint64_t finish() const noexcept;

 private:
  void compress(std::uint64_t block) noexcept;

  std::array<std::uint64_t, 4> v_{};
  std::uint64_t tail_ = 0;       // bytes not yet making a whole block, little-endian
  std::size_t tail_length_ = 0;  // 0 to 7
  std::uint64_t total_length_ = 0;
};

std::uint64_t siphash13(std::string_view bytes, std::uint64_t key0 = 0, std::uint64_t key1 = 0) noexcept;

}  // namespace gild
