#pragma once
// Trimming by the Unicode White_Space property, not just ASCII blanks: golden
// files edited on any platform may end in a no-break space or a next-line mark.

#include <string_view>

namespace golden {

bool is_white_space(char32_t code_point) noexcept;

// `text` must be valid UTF-8.
std::string_view trim_white_space(std::string_view text) noexcept;

}  // namespace golden
