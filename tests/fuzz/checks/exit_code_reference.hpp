#pragma once
// What an exit-code golden file must read as, computed the plain way: trim
// the Unicode White_Space characters off both ends, then read an optionally
// signed decimal 32-bit integer from the left.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <variant>

namespace fuzz {

// The White_Space property of the Unicode character database.
bool has_white_space_property(char32_t code_point);

struct TrimmedRange {
  std::size_t begin;
  std::size_t end;
};

// Where the text lies once White_Space is trimmed off both ends. Any bytes:
// a maximal subpart of an ill-formed sequence is no White_Space.
TrimmedRange white_space_trimmed(std::string_view text);

enum class NumberProblem { Empty, InvalidDigit, TooLarge, TooSmall };

// The first problem met from the left decides the error.
std::variant<std::int32_t, NumberProblem> reference_i32(std::string_view text);

}  // namespace fuzz
