#pragma once
// How a case fails: by throwing gild::Failure, which carries its message and
// the source position (gild::SourceLocation) of the check that raised it. The
// runner catches it at the case's thread boundary and prints both.
//
// A failure raised while a gild::Context lives on the thread (context.hpp),
// or inside sections (sections.hpp), carries their lines after its message.

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "gild/debug_text.hpp"
#include "gild/detail/compare.hpp"
#include "gild/source_location.hpp"

namespace gild {

class Failure : public std::exception {
 public:
  explicit Failure(std::string message, SourceLocation where = SourceLocation::current())
      : message_(std::move(message)), where_(where) {}

  const char* what() const noexcept override { return message_.c_str(); }
  const std::string& message() const noexcept { return message_; }
  // Moves the message out, leaving what() empty: for the handler that ends
  // the failure's life, so that a long message is not copied.
  std::string take_message() noexcept { return std::move(message_); }
  const SourceLocation& where() const noexcept { return where_; }

 private:
  std::string message_;
  SourceLocation where_;
};

[[noreturn]] void fail(std::string message, SourceLocation where = SourceLocation::current());

// Fails with `message` unless `condition` holds.
inline void check(bool condition, std::string_view message,
                  SourceLocation where = SourceLocation::current()) {
  if (!condition) fail(std::string(message), where);
}

// Fails with "assertion `condition` failed" unless `condition` holds.
void check(bool condition, SourceLocation where = SourceLocation::current());

namespace detail {

// One side of an equality failure: its debug text, or for a byte list the
// bytes themselves, whose text is written straight into the message. A list
// of n bytes reads as about 5n characters: making that text once, not twice,
// keeps a long mismatch's memory to the message itself.
struct DebugSide {
  std::string text;
  const std::uint8_t* bytes = nullptr;
  std::size_t byte_count = 0;
  bool is_byte_list = false;
};

template <class T>
DebugSide debug_side(const T& value) {
  if constexpr (byte_list<T>) {
    return {{}, byte_data(value), byte_size(value), true};
  } else {
    return {debug_text(value), nullptr, 0, false};
  }
}

// The equality text of the two sides, made in one piece with room to spare
// at its end: the runner can then put the failure report's header in front
// of a long message where it lies, instead of copying it.
std::string equality_failure_message(std::string_view context, const DebugSide& left, const DebugSide& right);

}  // namespace detail

// Fails with the equality text unless left == right. Left is what was seen,
// right what was expected. Integers of mixed signedness compare by value.
template <class L, class R>
void check_eq(const L& left, const R& right, std::string_view context = {},
              SourceLocation where = SourceLocation::current()) {
  if (!detail::compare_equal(left, right)) {
    fail(detail::equality_failure_message(context, detail::debug_side(left), detail::debug_side(right)),
         where);
  }
}

}  // namespace gild
