#include "gild/white_space.hpp"

#include <cstddef>
#include <optional>

#include "gild/text.hpp"

namespace gild::detail {
namespace {

// The length of the White_Space character that starts `text`, or 0.
std::size_t white_space_at_start(std::string_view text) {
  const std::optional<Utf8Character> first = decode_utf8(text, 0);
  if (!first || !is_white_space(first->code_point)) return 0;
  return first->length;
}

// The length of the White_Space character that ends `text`, or 0.
std::size_t white_space_at_end(std::string_view text) {
  if (text.empty()) return 0;
  // A character is its lead byte and at most three continuation bytes.
  std::size_t start = text.size() - 1;
  while (start > 0 && text.size() - start < 4 && is_utf8_continuation(text[start])) --start;
  const std::optional<Utf8Character> last = decode_utf8(text, start);
  if (!last || start + last->length != text.size() || !is_white_space(last->code_point)) return 0;
  return last->length;
}

}  // namespace

bool is_white_space(char32_t c) noexcept {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

std::string_view trim_white_space(std::string_view text) noexcept {
  while (const std::size_t length = white_space_at_start(text)) text.remove_prefix(length);
  while (const std::size_t length = white_space_at_end(text)) text.remove_suffix(length);
  return text;
}

}  // namespace gild::detail
