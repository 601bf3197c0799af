#pragma once
// How a case fails: by throwing gild::Failure, which carries its message and the
// source position (gild::SourceLocation) of the check that raised it. The runner catches it at the
// case's thread boundary and prints both.

#include <cstdint>
#include <exception>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "gild/error.hpp"
#include "gild/expected.hpp"
#include "gild/source_location.hpp"

namespace gild {

class Failure : public std::exception {
 public:
  explicit Failure(std::string message,
                   SourceLocation where = SourceLocation::current())
      : message_(std::move(message)), where_(where) {}

  const char* what() const noexcept override { return message_.c_str(); }
  const std::string& message() const noexcept { return message_; }
  const SourceLocation& where() const noexcept { return where_; }

 private:
  std::string message_;
  SourceLocation where_;
};

[[noreturn]] void fail(std::string message,
                       SourceLocation where = SourceLocation::current());

// Fails with `message` unless `condition` holds.
inline void check(bool condition, std::string_view message,
                  SourceLocation where = SourceLocation::current()) {
  if (!condition) fail(std::string(message), where);
}

// The text a value shows in an equality failure: integers in decimal, byte
// lists as "[78, 111, 10]", texts in quoted form.
std::string debug_text(std::int64_t value);
std::string debug_text(std::uint64_t value);
std::string debug_text(bool value);
std::string debug_text(std::span<const std::uint8_t> bytes);
std::string debug_text(std::string_view text);
inline std::string debug_text(const std::vector<std::uint8_t>& bytes) {
  return debug_text(std::span<const std::uint8_t>(bytes));
}
inline std::string debug_text(const std::string& text) { return debug_text(std::string_view(text)); }
inline std::string debug_text(const char* text) { return debug_text(std::string_view(text)); }
template <class T>
  requires(std::is_integral_v<T> && !std::is_same_v<T, bool>)
std::string debug_text(T value) {
  if constexpr (std::is_signed_v<T>) {
    return debug_text(static_cast<std::int64_t>(value));
  } else {
    return debug_text(static_cast<std::uint64_t>(value));
  }
}

// The text in double quotes with backslash escapes for quotes, backslashes,
// line breaks, tabs and other non-printable characters.
std::string quoted_text(std::string_view text);

// "assertion `left == right` failed[: context]\n  left: L\n right: R"
std::string equality_failure_text(std::string_view context, std::string_view left,
                                  std::string_view right);

// Fails with the equality text unless left == right. Left is what was seen,
// right what was expected.
template <class L, class R>
void check_eq(const L& left, const R& right, std::string_view context = {},
              SourceLocation where = SourceLocation::current()) {
  if (!(left == right)) {
    fail(equality_failure_text(context, debug_text(left), debug_text(right)), where);
  }
}

// The failure raised when a step that must succeed returned an error:
// "unexpected error: " and the error's description.
[[noreturn]] void fail_unexpected(std::string_view description,
                                  SourceLocation where = SourceLocation::current());

inline void check_ok(std::error_code error,
                     SourceLocation where = SourceLocation::current()) {
  if (error) fail_unexpected(describe_error(error), where);
}

template <class T>
T unwrap(Expected<T> result, SourceLocation where = SourceLocation::current()) {
  if (!result) fail_unexpected(describe_error(result.error()), where);
  return std::move(result).value();
}

}  // namespace gild
