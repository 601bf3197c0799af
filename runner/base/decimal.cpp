/*
 * Parses decimal text into integers, reporting failure as a value rather than wrapping around.
 * Both parsers reject empty text, strip at most one sign and pass the rest to one digit loop,
 * along with the largest magnitude allowed and the error to give beyond it. A minus is stripped
 * only for the signed type, so "-1" is an invalid digit to parse_u64.
 */
#include "gild/decimal.hpp"

#include <limits>

namespace gild::detail {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Accumulates the digits of `digits` as a magnitude no larger than `limit`.
Expected<std::uint64_t, DecimalError> magnitude(std::string_view digits, std::uint64_t limit,
                                                DecimalError overflow) {
  if (digits.empty()) return DecimalError::InvalidDigit;  // a lone sign
  std::uint64_t value = 0;
  for (const char c : digits) {
    if (!is_digit(c)) return DecimalError::InvalidDigit;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    // Tested before multiplying, so the next line can neither pass limit nor wrap. With limit
    // 2147483647 and value 214748364, a 7 is accepted, while an 8 lowers the bound to 214748363
    // and is refused.
    if (value > (limit - digit) / 10) return overflow;
    value = value * 10 + digit;
  }
  return value;
}

}  // namespace

std::string_view decimal_error_text(DecimalError error) noexcept {
  switch (error) {
    case DecimalError::Empty: return "cannot parse integer from empty string";
    case DecimalError::InvalidDigit: return "invalid digit found in string";
    case DecimalError::TooLarge: return "number too large to fit in target type";
    case DecimalError::TooSmall: return "number too small to fit in target type";
  }
  return "invalid number";
}

Expected<std::uint64_t, DecimalError> parse_u64(std::string_view text) noexcept {
  if (text.empty()) return DecimalError::Empty;
  if (text.front() == '+') text.remove_prefix(1);
  return magnitude(text, std::numeric_limits<std::uint64_t>::max(), DecimalError::TooLarge);
}

// NOLINTNEXTLINE(bugprone-exception-escape): the value is read only once it is known to be there.
Expected<std::int32_t, DecimalError> parse_i32(std::string_view text) noexcept {
  if (text.empty()) return DecimalError::Empty;
  const bool negative = text.front() == '-';
  if (negative || text.front() == '+') text.remove_prefix(1);
  constexpr std::uint64_t max = std::numeric_limits<std::int32_t>::max();
  const auto result =
      magnitude(text, negative ? max + 1 : max, negative ? DecimalError::TooSmall : DecimalError::TooLarge);
  if (!result) return result.error();
  const std::uint64_t value = *result;
  // The magnitude may be 2147483648 here, which int32 cannot hold, so it is negated in 64 bits and
  // narrowed afterwards.
  return negative ? static_cast<std::int32_t>(-static_cast<std::int64_t>(value))
                  : static_cast<std::int32_t>(value);
}

}  // namespace gild::detail
