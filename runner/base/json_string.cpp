/*
 * Escapes bytes for use inside a JSON string. Two tables indexed by byte value are built at
 * compile time, one per JsonEscapes form, and append_json_escaped picks one and hands it to the
 * shared append_escaped; json_escape wraps that for a fresh string.
 */
#include "gild/json_string.hpp"

#include <array>
#include <cstddef>

#include "base/byte_escapes.hpp"

namespace gild::detail {
namespace {

constexpr std::size_t code_escape_size = 6;  // \u00XX

// "\u0000" to "\u001f", then "\u007f", back to back.
constexpr std::array<char, 33 * code_escape_size> code_escape_texts = [] {
  constexpr std::string_view hex_digits = "0123456789abcdef";
  std::array<char, 33 * code_escape_size> texts{};
  for (std::size_t i = 0; i < 33; ++i) {
    // The last slot breaks the run: index 32 stands for byte 0x7F, whose digits come out as "7f".
    const std::size_t byte = i < 32 ? i : 0x7F;
    char* text = texts.data() + i * code_escape_size;
    text[0] = '\\';
    text[1] = 'u';
    text[2] = '0';
    text[3] = '0';
    text[4] = hex_digits[byte >> 4];
    text[5] = hex_digits[byte & 0xF];
  }
  return texts;
}();

// Takes a slot number, not a byte value. The view points into the static array, so the tables can
// keep it.
constexpr std::string_view code_escape(std::size_t index) {
  return {code_escape_texts.data() + index * code_escape_size, code_escape_size};
}

constexpr ByteEscapes make_json_escapes(JsonEscapes form) {
  ByteEscapes escapes{};
  for (std::size_t byte = 0; byte < 0x20; ++byte) escapes[byte] = code_escape(byte);
  escapes['"'] = "\\\"";
  escapes['\\'] = "\\\\";
  // These overwrite entries the loop above has filled, so they must come after it. JSON does not
  // require 0x7F to be escaped, hence its place in this branch.
  if (form == JsonEscapes::ShortForms) {
    escapes['\b'] = "\\b";
    escapes['\t'] = "\\t";
    escapes['\n'] = "\\n";
    escapes['\f'] = "\\f";
    escapes['\r'] = "\\r";
    escapes[0x7F] = code_escape(32);
  }
  return escapes;
}

constexpr ByteEscapes short_form_escapes = make_json_escapes(JsonEscapes::ShortForms);
constexpr ByteEscapes required_escapes = make_json_escapes(JsonEscapes::RequiredOnly);

}  // namespace

void append_json_escaped(std::string& out, std::string_view bytes, JsonEscapes escapes) {
  append_escaped(out, bytes, escapes == JsonEscapes::ShortForms ? short_form_escapes : required_escapes);
}

std::string json_escape(std::string_view bytes, JsonEscapes escapes) {
  std::string out;
  // A lower bound only: a line feed grows to two bytes or six.
  out.reserve(bytes.size());
  append_json_escaped(out, bytes, escapes);
  return out;
}

}  // namespace gild::detail
