/*
 * Computes a 64-bit keyed hash of bytes that may arrive in pieces. Bytes collect in tail_ until
 * eight make a block, which is mixed into v_; finish mixes in the remainder and the length. Piece
 * boundaries leave no trace, so writing "ab" and then "c" hashes like "abc".
 */
#include "base/siphash.hpp"

#include <bit>

namespace gild {
namespace {

void sip_round(std::array<std::uint64_t, 4>& v) noexcept {
  v[0] += v[1];
  v[1] = std::rotl(v[1], 13);
  v[1] ^= v[0];
  v[0] = std::rotl(v[0], 32);
  v[2] += v[3];
  v[3] = std::rotl(v[3], 16);
  v[3] ^= v[2];
  v[0] += v[3];
  v[3] = std::rotl(v[3], 21);
  v[3] ^= v[0];
  v[2] += v[1];
  v[1] = std::rotl(v[1], 17);
  v[1] ^= v[2];
  v[2] = std::rotl(v[2], 32);
}

}  // namespace

SipHasher13::SipHasher13(std::uint64_t key0, std::uint64_t key1) noexcept
    : v_{key0 ^ 0x736f6d6570736575ULL, key1 ^ 0x646f72616e646f6dULL, key0 ^ 0x6c7967656e657261ULL,
         key1 ^ 0x7465646279746573ULL} {}

void SipHasher13::compress(std::uint64_t block) noexcept {
  v_[3] ^= block;
  sip_round(v_);
  v_[0] ^= block;
}

void SipHasher13::write_byte(std::uint8_t byte) noexcept {
  // The length is at most 7 here, so the shift stays within 56 bits.
  tail_ |= static_cast<std::uint64_t>(byte) << (8 * tail_length_);
  ++total_length_;
  if (++tail_length_ == 8) {
    compress(tail_);
    tail_ = 0;
    tail_length_ = 0;
  }
}

void SipHasher13::write(std::string_view bytes) noexcept {
  for (const char c : bytes) write_byte(static_cast<std::uint8_t>(c));
}

void SipHasher13::write_u64(std::uint64_t value) noexcept {
  // Shifting, rather than copying memory, gives the same bytes on any host byte order.
  for (int i = 0; i < 8; ++i) write_byte(static_cast<std::uint8_t>(value >> (8 * i)));
}

std::uint64_t SipHasher13::finish() const noexcept {
  // Works on a copy, so more can be written afterwards.
  std::array<std::uint64_t, 4> v = v_;
  // The tail fills at most seven bytes, leaving the top one for the length modulo 256.
  const std::uint64_t last = tail_ | (total_length_ << 56);
  v[3] ^= last;
  sip_round(v);
  v[0] ^= last;
  v[2] ^= 0xff;
  for (int i = 0; i < 3; ++i) sip_round(v);
  return v[0] ^ v[1] ^ v[2] ^ v[3];
}

std::uint64_t siphash13(std::string_view bytes, std::uint64_t key0, std::uint64_t key1) noexcept {
  SipHasher13 hasher(key0, key1);
  hasher.write(bytes);
  return hasher.finish();
}

}  // namespace gild
