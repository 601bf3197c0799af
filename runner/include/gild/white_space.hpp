#pragma once
// Trimming by the Unicode White_Space property, not just ASCII blanks: golden
// files edited on any platform may end in a no-break space or a next-line
// mark, and report names are trimmed the same way.

#include <string_view>

namespace gild {

bool is_white_space(char32_t code_point) noexcept;

// `text` without the White_Space characters at its two ends. Any bytes are
// taken: a sequence that is not well-formed UTF-8 is no white space, so the
// trimming stops at it.
std::string_view trim_white_space(std::string_view text) noexcept;

}  // namespace gild
