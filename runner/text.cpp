/*
 * Checks bytes for well-formed UTF-8 and makes valid text out of bytes that may not be. Both
 * functions walk from the front with sequence_length, which measures one sequence at a time:
 * is_valid_utf8 stops at the first bad one, while utf8_lossy copies the good ones and puts U+FFFD
 * in place of each bad stretch.
 */
#include "gild/text.hpp"

#include <cstddef>
#include <cstdint>

namespace gild {
namespace {

constexpr std::string_view replacement_character = "\xEF\xBF\xBD";

// Length of the well-formed sequence at `pos`, or 0 with `invalid_length` set
// to the length of the maximal subpart to replace (at least 1).
std::size_t sequence_length(std::string_view bytes, std::size_t pos, std::size_t& invalid_length) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(bytes[i]); };
  const std::uint8_t lead = byte(pos);
  invalid_length = 1;
  if (lead < 0x80) return 1;

  std::size_t length = 0;
  // These bounds hold for the second byte alone, where overlong forms (E0, F0), surrogates (ED)
  // and values above U+10FFFF (F4) are shut out; later bytes take the full 80 to BF.
  std::uint8_t low = 0x80;
  std::uint8_t high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }

  for (std::size_t i = 1; i < length; ++i) {
    if (pos + i >= bytes.size()) return 0;
    const std::uint8_t next = byte(pos + i);
    const std::uint8_t min = i == 1 ? low : 0x80;
    const std::uint8_t max = i == 1 ? high : 0xBF;
    if (next < min || next > max) return 0;
    // The bytes accepted so far are replaced together: for E2 82 41 this reaches 2, then 41 fails,
    // so utf8_lossy writes one replacement and reads 41 afresh.
    invalid_length = i + 1;
  }
  return length;
}

}  // namespace

bool is_valid_utf8(std::string_view bytes) noexcept {
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    std::size_t invalid_length = 0;
    const std::size_t length = sequence_length(bytes, pos, invalid_length);
    if (length == 0) return false;
    pos += length;
  }
  return true;
}

std::string utf8_lossy(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    std::size_t invalid_length = 0;
    const std::size_t length = sequence_length(bytes, pos, invalid_length);
    if (length == 0) {
      text += replacement_character;
      pos += invalid_length;
    } else {
      text.append(bytes.substr(pos, length));
      pos += length;
    }
  }
  return text;
}

}  // namespace gild
