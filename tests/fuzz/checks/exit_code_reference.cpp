/*
 * Works out where a text lies without its outer white space and which 32-bit integer a text
 * spells. Trimming first decodes the text into characters and tests them against a table of code
 * point ranges. Number reading is separate and does no trimming, so a space in its input counts as
 * an invalid digit.
 */
#include "fuzz/checks/exit_code_reference.hpp"

#include <array>
#include <vector>

#include "fuzz/checks/utf8_reference.hpp"

namespace fuzz {
namespace {

// Both ends are inclusive, so a single code point has first equal to last.
struct CodePointRange {
  char32_t first;
  char32_t last;
};

// PropList.txt, White_Space.
constexpr std::array<CodePointRange, 10> white_space_ranges{{
    {0x0009, 0x000D},
    {0x0020, 0x0020},
    {0x0085, 0x0085},
    {0x00A0, 0x00A0},
    {0x1680, 0x1680},
    {0x2000, 0x200A},
    {0x2028, 0x2029},
    {0x202F, 0x202F},
    {0x205F, 0x205F},
    {0x3000, 0x3000},
}};

}  // namespace

bool has_white_space_property(char32_t code_point) {
  for (const CodePointRange& range : white_space_ranges) {
    if (code_point >= range.first && code_point <= range.last) return true;
  }
  return false;
}

TrimmedRange white_space_trimmed(std::string_view text) {
  struct Character {
    std::size_t begin;
    std::size_t end;
    bool white_space;
  };
  // Character boundaries are kept so that trimming from the back works on whole multi-byte
  // characters.
  std::vector<Character> characters;
  for (std::size_t pos = 0; pos < text.size();) {
    const Utf8Step step = decode_utf8(text, pos);
    characters.push_back(
        {pos, pos + step.length, step.code_point && has_white_space_property(*step.code_point)});
    pos += step.length;
  }
  std::size_t first = 0;
  while (first < characters.size() && characters[first].white_space) ++first;
  std::size_t last = characters.size();
  while (last > first && characters[last - 1].white_space) --last;
  // Text that is nothing but white space gives an empty range at its end, not at its start.
  if (first == last) return {text.size(), text.size()};
  return {characters[first].begin, characters[last - 1].end};
}

std::variant<std::int32_t, NumberProblem> reference_i32(std::string_view text) {
  if (text.empty()) return NumberProblem::Empty;
  const bool negative = text.front() == '-';
  if (negative || text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return NumberProblem::InvalidDigit;
  // The magnitude may reach 2^31 for a negative number.
  const std::int64_t limit = negative ? std::int64_t{1} << 31 : (std::int64_t{1} << 31) - 1;
  std::int64_t magnitude = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return NumberProblem::InvalidDigit;
    magnitude = magnitude * 10 + (c - '0');
    // Testing after each digit keeps the 64-bit magnitude from overflowing on long input, and
    // makes "99999999999x" too large rather than an invalid digit.
    if (magnitude > limit) return negative ? NumberProblem::TooSmall : NumberProblem::TooLarge;
  }
  return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

}  // namespace fuzz
