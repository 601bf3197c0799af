#pragma once
// UTF-8 helpers shared by the runner and by suites.

#include <string>
#include <string_view>

namespace gild {

bool is_valid_utf8(std::string_view bytes) noexcept;

// The bytes as UTF-8 text, each maximal invalid subsequence replaced by
// U+FFFD (the Unicode "substitution of maximal subparts" practice).
std::string utf8_lossy(std::string_view bytes);

}  // namespace gild
