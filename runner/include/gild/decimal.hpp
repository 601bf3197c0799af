#pragma once
// Decimal integers as the command line, the environment and golden files
// write them: an optional sign, then ASCII digits and nothing else. Scanning
// goes from the left and the first problem met decides the error.
// Not API (gild::detail): shared by the runner and the support tier.

#include <cstdint>
#include <string_view>

#include "gild/expected.hpp"

namespace gild::detail {

enum class DecimalError { Empty, InvalidDigit, TooLarge, TooSmall };

// "cannot parse integer from empty string", "invalid digit found in string",
// "number too large to fit in target type", "number too small to fit in target type".
std::string_view decimal_error_text(DecimalError error) noexcept;

// An optional "+", then digits.
Expected<std::uint64_t, DecimalError> parse_u64(std::string_view text) noexcept;
// An optional "+" or "-", then digits.
// NOLINTNEXTLINE(bugprone-exception-escape): the value is read only once it is known to be there.
Expected<std::int32_t, DecimalError> parse_i32(std::string_view text) noexcept;

}  // namespace gild::detail

// Kept for one release, for code that used the names at the top of the
// namespace; each says what replaces it.
namespace gild {

using DecimalError [[deprecated("use gild::detail::DecimalError")]] = detail::DecimalError;
[[deprecated("use gild::detail::decimal_error_text")]] inline std::string_view decimal_error_text(
    detail::DecimalError error) noexcept {
  return detail::decimal_error_text(error);
}
[[deprecated("use gild::detail::parse_u64")]] inline Expected<std::uint64_t, detail::DecimalError> parse_u64(
    std::string_view text) noexcept {
  return detail::parse_u64(text);
}
// NOLINTNEXTLINE(bugprone-exception-escape): as detail::parse_i32.
[[deprecated("use gild::detail::parse_i32")]] inline Expected<std::int32_t, detail::DecimalError> parse_i32(
    std::string_view text) noexcept {
  return detail::parse_i32(text);
}

}  // namespace gild
