#pragma once
// How a case fails: by throwing gild::Failure, which carries its message and the
// source position (gild::SourceLocation) of the check that raised it. The runner catches it at the
// case's thread boundary and prints both.

#include <exception>
#include <string>
#include <string_view>

#include "gild/compare.hpp"
#include "gild/debug_text.hpp"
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

// "assertion `left == right` failed[: context]\n  left: L\n right: R"
std::string equality_failure_text(std::string_view context, std::string_view left,
                                  std::string_view right);

// Fails with the equality text unless left == right. Left is what was seen,
// right what was expected. Integers of mixed signedness compare by value.
template <class L, class R>
void check_eq(const L& left, const R& right, std::string_view context = {},
              SourceLocation where = SourceLocation::current()) {
  if (!detail::compare_equal(left, right)) {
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
