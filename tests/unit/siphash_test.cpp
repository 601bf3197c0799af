#include "base/siphash.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

// Reference values come from CPython 3.11, whose bytes hash is SipHash-1-3
// and whose key is all zeros under PYTHONHASHSEED=0:
//   PYTHONHASHSEED=0 python3 -c "print(hex(hash(bytes(range(n))) & (2**64-1)))"
// (inputs longer than 64 bytes are bytes(i * 7 % 256 for i in range(n))).
// CPython special-cases the empty input, so length 0 is not in the table.
struct Vector {
  std::size_t length;
  std::uint64_t hash;
};

constexpr Vector counting_vectors[] = {
    {1, 0x68a914128e01e473},   {2, 0x010bac45c41e3669},  {3, 0x4d4c9a4a8ef6e0ad},  {4, 0x7cc43f98813e4dbd},
    {5, 0x5abe2169dff36275},   {6, 0xe3c25f87624f1cdb},  {7, 0x2f098ab0c751325a},  {8, 0xead411e67ebe2eea},
    {9, 0x75927f9d95124362},   {10, 0xaf9f77a65ab51a1d}, {11, 0xfe64ce8b6617fcff}, {12, 0xa6baf4fb0f9fe1c2},
    {13, 0xa0cf3211850f8e0d},  {14, 0x7f86049379fbfe67}, {15, 0xf30eb725bb91c9ea}, {16, 0x8972188433a5c5b7},
    {24, 0x31185a47af932f3a},  {31, 0x169739443111d49b}, {63, 0x385d3e39e5f37359}, {64, 0x75e05fd5bbc870c6},
    {100, 0xb0c6e153c2234848},
};

std::string vector_input(std::size_t length) {
  std::string bytes;
  for (std::size_t i = 0; i < length; ++i) {
    bytes.push_back(static_cast<char>(length <= 64 ? i : i * 7 % 256));
  }
  return bytes;
}

TEST(SipHash13, MatchesReferenceVectors) {
  for (const Vector& vector : counting_vectors) {
    EXPECT_EQ(gild::siphash13(vector_input(vector.length)), vector.hash) << "length " << vector.length;
  }
}

TEST(SipHash13, MatchesReferenceTexts) {
  const struct {
    std::string_view text;
    std::uint64_t hash;
  } texts[] = {
      {"abc", 13851880170939887858ULL},
      {"hello, world", 0xd792fbf81ec197f9},
      {"Gr\xC3\xBC\xC3\x9F"
       "e",
       0xb7a910c7ceb618fa},
  };
  for (const auto& text : texts) EXPECT_EQ(gild::siphash13(text.text), text.hash) << text.text;
}

// Feeding the same bytes in pieces must not change the hash: the split
// falls at every offset inside and between blocks.
TEST(SipHash13, PiecewiseWritesEqualOneWrite) {
  const std::string bytes = vector_input(100);
  for (std::size_t split = 0; split <= bytes.size(); ++split) {
    gild::SipHasher13 hasher;
    hasher.write(std::string_view(bytes).substr(0, split));
    hasher.write(std::string_view(bytes).substr(split));
    EXPECT_EQ(hasher.finish(), 0xb0c6e153c2234848) << "split at " << split;
  }
}

TEST(SipHash13, IntegersAreWrittenLittleEndian) {
  gild::SipHasher13 hasher;
  hasher.write_u64(0x0706050403020100ULL);
  EXPECT_EQ(hasher.finish(), 0xead411e67ebe2eea);  // bytes 0..7
}

TEST(SipHash13, FinishLeavesTheHasherUsable) {
  gild::SipHasher13 hasher;
  hasher.write(vector_input(8));
  EXPECT_EQ(hasher.finish(), 0xead411e67ebe2eea);
  hasher.write_byte(8);
  EXPECT_EQ(hasher.finish(), 0x75927f9d95124362);
}

TEST(SipHash13, KeysChangeTheHash) {
  EXPECT_NE(gild::siphash13("abc", 1, 0), gild::siphash13("abc"));
  EXPECT_NE(gild::siphash13("abc", 0, 1), gild::siphash13("abc"));
}

}  // namespace
