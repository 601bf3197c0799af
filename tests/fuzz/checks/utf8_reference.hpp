#pragma once
// UTF-8 as the fuzz checks read it, written apart from the runner's own
// decoder so that the two can be held against each other.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace fuzz {

inline constexpr std::string_view replacement_character = "\xEF\xBF\xBD";

struct Utf8Step {
  std::optional<char32_t> code_point;  // none for an ill-formed subsequence
  std::size_t length;                  // bytes taken, at least 1
};

// The character at `pos`, or the maximal subpart of an ill-formed sequence
// there (the bytes that could still begin a well-formed one, at least one).
Utf8Step decode_utf8(std::string_view bytes, std::size_t pos);

bool valid_utf8(std::string_view bytes);

// Every maximal subpart of an ill-formed sequence replaced by U+FFFD.
std::string lossy_utf8(std::string_view bytes);

void append_utf8(std::string& out, char32_t code_point);

}  // namespace fuzz
