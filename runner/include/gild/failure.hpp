#pragma once
// gild::Failure and the basic checks (fail.hpp), and the checks of values
// that may hold an error: check_ok for a std::error_code, unwrap for a
// gild::Expected.

#include <string_view>
#include <system_error>
#include <utility>

#include "gild/error.hpp"
#include "gild/expected.hpp"
#include "gild/fail.hpp"
#include "gild/source_location.hpp"

namespace gild {

// The failure raised when a step that must succeed returned an error:
// "unexpected error: " and the error's description.
[[noreturn]] void fail_unexpected(std::string_view description,
                                  SourceLocation where = SourceLocation::current());

inline void check_ok(std::error_code error, SourceLocation where = SourceLocation::current()) {
  if (error) fail_unexpected(describe_error(error), where);
}

template <class T>
T unwrap(Expected<T> result, SourceLocation where = SourceLocation::current()) {
  if (!result) fail_unexpected(describe_error(result.error()), where);
  return std::move(result).value();
}

}  // namespace gild
