#pragma once
// Trimming by the Unicode White_Space property, not just ASCII blanks: golden
// files edited on any platform may end in a no-break space or a next-line
// mark, and report names are trimmed the same way.
// Not API (gild::detail): shared by the runner and the support tier.

#include <string_view>

namespace gild::detail {

bool is_white_space(char32_t code_point) noexcept;

// `text` without the White_Space characters at its two ends. Any bytes are
// taken: a sequence that is not well-formed UTF-8 is no white space, so the
// trimming stops at it.
std::string_view trim_white_space(std::string_view text) noexcept;

}  // namespace gild::detail

// Kept for one release, for code that used the names at the top of the
// namespace; each says what replaces it.
namespace gild {

[[deprecated("use gild::detail::is_white_space")]] inline bool is_white_space(char32_t code_point) noexcept {
  return detail::is_white_space(code_point);
}
[[deprecated("use gild::detail::trim_white_space")]] inline std::string_view trim_white_space(
    std::string_view text) noexcept {
  return detail::trim_white_space(text);
}

}  // namespace gild
