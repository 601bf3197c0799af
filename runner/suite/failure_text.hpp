#pragma once
// How the checks' failure texts are laid out: a head naming the assertion,
// the caller's context after it, then labelled lines whose labels stand
// right-aligned one column past the longest:
//
//   assertion `left == right` failed: retries
//     left: 5
//    right: 3

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "gild/checks.hpp"

namespace gild::detail {

// A labelled line's value: a text, or a byte list's bytes, whose decimal
// text is written straight into the failure text.
class ShownValue {
 public:
  // Implicit, so that a line is written {"label", value}.
  ShownValue(std::string_view text) noexcept : text_(text) {}
  ShownValue(const std::string& text) noexcept : text_(text) {}
  ShownValue(const char* text) noexcept : text_(text) {}
  ShownValue(const DebugSide& side) noexcept;

  std::size_t length() const noexcept;
  void append_to(std::string& out) const;

 private:
  std::string_view text_;
  std::span<const std::uint8_t> bytes_;
  bool is_byte_list_ = false;
};

struct LabelledLine {
  std::string_view label;
  ShownValue value;
};

// "assertion `<assertion>` failed", ": <context>" unless the context is
// empty, `body` as it is, then the lines: made in one piece with room to
// spare at its end, so that the runner can put the failure report's header
// in front of a long text where it lies instead of copying it.
std::string failure_text(std::string_view assertion, std::string_view context, std::string_view body,
                         std::initializer_list<LabelledLine> lines);

inline std::string failure_text(std::string_view assertion, std::string_view context,
                                std::initializer_list<LabelledLine> lines) {
  return failure_text(assertion, context, {}, lines);
}

// Where two texts that are not equal differ, as the body of a failure text:
// "\nthe texts differ at line L, column C (left has N lines, right M)\n" and
// a unified diff of their lines.
std::string lines_difference_text(std::string_view left, std::string_view right);

}  // namespace gild::detail
