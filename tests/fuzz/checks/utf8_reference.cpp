/*
 * Reads UTF-8 one step at a time against a table of well-formed sequences, and writes it back by
 * bit arithmetic. Both valid_utf8 and lossy_utf8 walk their input by the length decode_utf8
 * returns, which is at least 1 even on ill-formed bytes, so their loops end. Callers of
 * decode_utf8 must pass a position inside the text, since the lead byte is read without a bounds
 * check.
 */
#include "fuzz/checks/utf8_reference.hpp"

#include <array>
#include <cstdint>

namespace fuzz {
namespace {

struct ByteRange {
  std::uint8_t low;
  std::uint8_t high;

  bool holds(std::uint8_t byte) const { return byte >= low && byte <= high; }
};

// The well-formed byte sequences of the Unicode standard, one row per range
// of lead bytes: how many bytes follow and the range of the first of them.
struct SequenceRow {
  ByteRange lead;
  std::size_t length;
  ByteRange second;
};

constexpr ByteRange tail{0x80, 0xBF};
constexpr std::array<SequenceRow, 9> sequence_rows{{
    {{0x00, 0x7F}, 1, tail},
    {{0xC2, 0xDF}, 2, tail},
    {{0xE0, 0xE0}, 3, {0xA0, 0xBF}},
    {{0xE1, 0xEC}, 3, tail},
    {{0xED, 0xED}, 3, {0x80, 0x9F}},
    {{0xEE, 0xEF}, 3, tail},
    {{0xF0, 0xF0}, 4, {0x90, 0xBF}},
    {{0xF1, 0xF3}, 4, tail},
    {{0xF4, 0xF4}, 4, {0x80, 0x8F}},
}};

// Indexed by sequence length, so entry 0 is never used; length 3 keeps the low four bits of the
// lead, 0xE2 giving 0x2.
constexpr std::array<std::uint8_t, 5> lead_payload_mask{0, 0x7F, 0x1F, 0x0F, 0x07};

}  // namespace

Utf8Step decode_utf8(std::string_view bytes, std::size_t pos) {
  const auto at = [&](std::size_t i) { return static_cast<std::uint8_t>(bytes[i]); };
  const SequenceRow* row = nullptr;
  for (const SequenceRow& candidate : sequence_rows) {
    if (candidate.lead.holds(at(pos))) row = &candidate;
  }
  // Bytes 0x80 to 0xC1 and 0xF5 to 0xFF lead no row and are taken singly.
  if (row == nullptr) return {std::nullopt, 1};
  char32_t value = at(pos) & lead_payload_mask[row->length];
  for (std::size_t i = 1; i < row->length; ++i) {
    const ByteRange range = i == 1 ? row->second : tail;
    // The failing byte is not consumed: E2 82 41 stops at i = 2, and 41 is read afresh as the next
    // character.
    if (pos + i >= bytes.size() || !range.holds(at(pos + i))) return {std::nullopt, i};
    // E2 82 AC grows from 0x2 to 0x82 to 0x20AC.
    value = (value << 6) | (at(pos + i) & 0x3F);
  }
  return {value, row->length};
}

bool valid_utf8(std::string_view bytes) {
  for (std::size_t pos = 0; pos < bytes.size();) {
    const Utf8Step step = decode_utf8(bytes, pos);
    if (!step.code_point) return false;
    pos += step.length;
  }
  return true;
}

std::string lossy_utf8(std::string_view bytes) {
  std::string text;
  for (std::size_t pos = 0; pos < bytes.size();) {
    const Utf8Step step = decode_utf8(bytes, pos);
    if (step.code_point) {
      text.append(bytes.substr(pos, step.length));
    } else {
      text += replacement_character;
    }
    pos += step.length;
  }
  return text;
}

// The code point is not checked: a surrogate would come out as three bytes that decode_utf8
// refuses.
void append_utf8(std::string& out, char32_t code_point) {
  const auto byte = [&out](char32_t value) { out += static_cast<char>(static_cast<std::uint8_t>(value)); };
  if (code_point < 0x80) {
    byte(code_point);
  } else if (code_point < 0x800) {
    byte(0xC0 | (code_point >> 6));
    byte(0x80 | (code_point & 0x3F));
  } else if (code_point < 0x10000) {
    byte(0xE0 | (code_point >> 12));
    byte(0x80 | ((code_point >> 6) & 0x3F));
    byte(0x80 | (code_point & 0x3F));
  } else {
    byte(0xF0 | (code_point >> 18));
    byte(0x80 | ((code_point >> 12) & 0x3F));
    byte(0x80 | ((code_point >> 6) & 0x3F));
    byte(0x80 | (code_point & 0x3F));
  }
}

}  // namespace fuzz
