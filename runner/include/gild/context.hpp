#pragma once
// Scoped context for failures: while a gild::Context lives, every failure
// raised on its thread -- a check that throws, a non-fatal expect_ check, an
// exception that leaves the case -- carries its line after the message:
//
//   const gild::Context context("while parsing \"a.txt\"");
//   GILD_CAPTURE(retries);   // the line "retries := 3"
//
// Lines are shown outermost first. A context made from a string literal
// borrows it; any other text is copied.

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "gild/debug_text.hpp"

namespace gild {

class Context {
 public:
  template <std::size_t N>
  explicit Context(const char (&literal)[N]) noexcept : text_(literal, N - 1) {
    enter();
  }
  explicit Context(std::string text) noexcept : owned_(std::move(text)), text_(owned_) { enter(); }
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;
  ~Context();

  std::string_view text() const noexcept { return text_; }
  // The context this one stands inside on the same thread, or null.
  const Context* outer() const noexcept { return outer_; }

 private:
  void enter() noexcept;

  std::string owned_;
  std::string_view text_;
  const Context* outer_ = nullptr;
  int uncaught_ = 0;
};

namespace detail {

template <class T>
std::string capture_text(std::string_view expression, const T& value) {
  std::string text(expression);
  text += " := ";
  text += debug_text(value);
  return text;
}

}  // namespace detail
}  // namespace gild

#define GILD_DETAIL_CAPTURE_CAT2(a, b) a##b
#define GILD_DETAIL_CAPTURE_CAT(a, b) GILD_DETAIL_CAPTURE_CAT2(a, b)

// A context line "expression := value" for the rest of the enclosing scope.
#define GILD_CAPTURE(expression)                                              \
  const ::gild::Context GILD_DETAIL_CAPTURE_CAT(gild_capture_, __COUNTER__) { \
    ::gild::detail::capture_text(#expression, (expression))                   \
  }
