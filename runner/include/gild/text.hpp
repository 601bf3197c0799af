#pragma once
// UTF-8 helpers shared by the runner and by suites: validity, lossy
// conversion, decoding one character, and counting or cutting valid text by
// characters.
// Not API (gild::detail): shared by the runner and the support tier.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace gild::detail {

// U+FFFD, written wherever bytes that are not UTF-8 are shown as text.
inline constexpr std::string_view replacement_character = "\xEF\xBF\xBD";

bool is_valid_utf8(std::string_view bytes) noexcept;

// The bytes as UTF-8 text, each maximal invalid subsequence replaced by
// U+FFFD (the Unicode "substitution of maximal subparts" practice).
std::string utf8_lossy(std::string_view bytes);

struct Utf8Character {
  char32_t code_point;
  std::size_t length;  // bytes, 1 to 4
};

// The character whose well-formed sequence starts at `pos`; none when the
// bytes there are not one (overlong forms, surrogates and values above
// U+10FFFF are not), or when `pos` is past the end.
std::optional<Utf8Character> decode_utf8(std::string_view bytes, std::size_t pos) noexcept;

// A byte of the form 10xxxxxx, which continues a sequence and starts none.
constexpr bool is_utf8_continuation(char byte) noexcept {
  return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

// The length in bytes that a sequence starting with `lead` claims: 1 for
// ASCII and for bytes that start no sequence, else 2 to 4. The bytes that
// follow are not looked at, so for text that may be invalid this is only
// where the next character would start.
constexpr std::size_t utf8_lead_length(char lead) noexcept {
  const auto byte = static_cast<unsigned char>(lead);
  if (byte >= 0xF0) return 4;
  if (byte >= 0xE0) return 3;
  if (byte >= 0xC0) return 2;
  return 1;
}

// The characters of valid UTF-8 text (the bytes that are no continuation).
std::size_t utf8_character_count(std::string_view text) noexcept;

// The longest start of valid UTF-8 `text` that has at most `max_bytes` bytes
// and does not split a character.
std::string_view utf8_prefix(std::string_view text, std::size_t max_bytes) noexcept;

}  // namespace gild::detail

// Kept for one release, for code that used the names at the top of the
// namespace; each says what replaces it.
namespace gild {

[[deprecated(
    "use gild::detail::replacement_character")]] inline constexpr std::string_view replacement_character =
    detail::replacement_character;
[[deprecated("use gild::detail::is_valid_utf8")]] inline bool is_valid_utf8(std::string_view bytes) noexcept {
  return detail::is_valid_utf8(bytes);
}
[[deprecated("use gild::detail::utf8_lossy")]] inline std::string utf8_lossy(std::string_view bytes) {
  return detail::utf8_lossy(bytes);
}
using Utf8Character [[deprecated("use gild::detail::Utf8Character")]] = detail::Utf8Character;
[[deprecated("use gild::detail::decode_utf8")]] inline std::optional<detail::Utf8Character> decode_utf8(
    std::string_view bytes, std::size_t pos) noexcept {
  return detail::decode_utf8(bytes, pos);
}
[[deprecated("use gild::detail::is_utf8_continuation")]] constexpr bool is_utf8_continuation(
    char byte) noexcept {
  return detail::is_utf8_continuation(byte);
}
[[deprecated("use gild::detail::utf8_lead_length")]] constexpr std::size_t utf8_lead_length(
    char lead) noexcept {
  return detail::utf8_lead_length(lead);
}
[[deprecated("use gild::detail::utf8_character_count")]] inline std::size_t utf8_character_count(
    std::string_view text) noexcept {
  return detail::utf8_character_count(text);
}
[[deprecated("use gild::detail::utf8_prefix")]] inline std::string_view utf8_prefix(
    std::string_view text, std::size_t max_bytes) noexcept {
  return detail::utf8_prefix(text, max_bytes);
}

}  // namespace gild
