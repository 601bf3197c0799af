#include "gild/text.hpp"

#include <algorithm>
#include <cstdint>

namespace gild::detail {
namespace {

struct Sequence {
  std::size_t length;          // of the well-formed sequence; 0 when there is none
  std::size_t invalid_length;  // otherwise: the maximal subpart to replace, at least 1
};

// The sequence at `pos` (< bytes.size()) by the table of well-formed UTF-8
// byte sequences: the second byte's range depends on the lead.
Sequence sequence_at(std::string_view bytes, std::size_t pos) noexcept {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(bytes[i]); };
  const std::uint8_t lead = byte(pos);
  if (lead < 0x80) return {1, 0};

  std::size_t length = 0;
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
    return {0, 1};
  }

  for (std::size_t i = 1; i < length; ++i) {
    if (pos + i >= bytes.size()) return {0, i};
    const std::uint8_t next = byte(pos + i);
    const std::uint8_t min = i == 1 ? low : 0x80;
    const std::uint8_t max = i == 1 ? high : 0xBF;
    if (next < min || next > max) return {0, i};
  }
  return {length, 0};
}

}  // namespace

bool is_valid_utf8(std::string_view bytes) noexcept {
  std::size_t pos = 0;
  while (pos < bytes.size()) {
    const std::size_t length = sequence_at(bytes, pos).length;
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
    const Sequence sequence = sequence_at(bytes, pos);
    if (sequence.length == 0) {
      text += replacement_character;
      pos += sequence.invalid_length;
    } else {
      text.append(bytes.substr(pos, sequence.length));
      pos += sequence.length;
    }
  }
  return text;
}

std::optional<Utf8Character> decode_utf8(std::string_view bytes, std::size_t pos) noexcept {
  if (pos >= bytes.size()) return std::nullopt;
  const std::size_t length = sequence_at(bytes, pos).length;
  if (length == 0) return std::nullopt;
  // The lead keeps 7, 5, 4 or 3 bits; each continuation byte adds 6.
  constexpr std::uint8_t lead_bits[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
  char32_t code_point = static_cast<std::uint8_t>(bytes[pos]) & lead_bits[length];
  for (std::size_t i = 1; i < length; ++i) {
    code_point = (code_point << 6) | (static_cast<std::uint8_t>(bytes[pos + i]) & 0x3F);
  }
  return Utf8Character{code_point, length};
}

std::size_t utf8_character_count(std::string_view text) noexcept {
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char byte) { return !is_utf8_continuation(byte); }));
}

std::string_view utf8_prefix(std::string_view text, std::size_t max_bytes) noexcept {
  if (text.size() <= max_bytes) return text;
  std::size_t cut = max_bytes;
  // Back off over continuation bytes so the cut lands on a sequence start.
  while (cut > 0 && is_utf8_continuation(text[cut])) --cut;
  return text.substr(0, cut);
}

}  // namespace gild::detail
