/*
 * Trims white space by decoding one UTF-8 code point at a time at either end of the text. The
 * front loop takes the sequence's length from its lead byte, while the back loop first steps over
 * continuation bytes to find that lead. The result is a view into the caller's text, so it is
 * valid only as long as that text.
 */
#include "golden_support/white_space.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace golden {
namespace {

bool is_continuation(char byte) { return (static_cast<std::uint8_t>(byte) & 0xC0) == 0x80; }

// Decodes the well-formed sequence that starts at `text[0]`.
char32_t decode(std::string_view text) {
  const auto lead = static_cast<std::uint8_t>(text[0]);
  std::size_t length = 1;
  char32_t value = lead;
  if (lead >= 0xF0) {
    length = 4;
    value = lead & 0x07;
  } else if (lead >= 0xE0) {
    length = 3;
    value = lead & 0x0F;
  } else if (lead >= 0xC0) {
    length = 2;
    value = lead & 0x1F;
  }
  for (std::size_t i = 1; i < length && i < text.size(); ++i) {
    // Each continuation byte adds six bits: C2 A0 starts as 0x02 and becomes 0xA0, the no-break
    // space.
    value = (value << 6) | (static_cast<std::uint8_t>(text[i]) & 0x3F);
  }
  return value;
}

std::size_t sequence_length(char lead) {
  const auto byte = static_cast<std::uint8_t>(lead);
  if (byte >= 0xF0) return 4;
  if (byte >= 0xE0) return 3;
  if (byte >= 0xC0) return 2;
  return 1;
}

}  // namespace

bool is_white_space(char32_t c) noexcept {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
         c == 0x205F || c == 0x3000;
}

std::string_view trim_white_space(std::string_view text) noexcept {
  while (!text.empty() && is_white_space(decode(text))) {
    text.remove_prefix(std::min(sequence_length(text.front()), text.size()));
  }
  while (!text.empty()) {
    std::size_t start = text.size() - 1;
    while (start > 0 && is_continuation(text[start])) --start;
    // With E3 80 80 at the end, start has moved back to E3; the bytes decode to 0x3000 and all
    // three go.
    if (!is_white_space(decode(text.substr(start)))) break;
    text.remove_suffix(text.size() - start);
  }
  return text;
}

}  // namespace golden
