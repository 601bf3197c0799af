/*
 * Builds a check's failure text in two passes: one adds up the length, the other appends the
 * pieces into a string reserved once. Byte lists follow the same scheme, so the code that measures
 * them and the code that writes them must change together.
 */
#include "suite/failure_text.hpp"

#include <algorithm>

namespace gild::detail {
namespace {

std::size_t decimal_length(std::uint8_t byte) { return byte >= 100 ? 3 : byte >= 10 ? 2 : 1; }

// The length of "[78, 111, 10]" for the bytes.
std::size_t byte_list_length(std::span<const std::uint8_t> bytes) {
  // The 2 is for the brackets: [78, 111, 10] takes 2, plus 2 + 3 + 2 digits, plus 2 * 2 for the
  // separators, 13 in all.
  std::size_t length = 2;
  for (const std::uint8_t byte : bytes) length += decimal_length(byte);
  // Without the guard, size() - 1 would wrap for an empty list and spoil the length of "[]".
  if (!bytes.empty()) length += 2 * (bytes.size() - 1);
  return length;
}

// Writes "[78, 111, 10]" into `out`, which has the room for it.
void append_byte_list(std::string& out, std::span<const std::uint8_t> bytes) {
  out += '[';
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i != 0) out += ", ";
    const std::uint8_t byte = bytes[i];
    if (byte >= 100) out += static_cast<char>('0' + byte / 100);
    // Tests the whole byte, not its tens digit, so that 105 keeps its middle zero.
    if (byte >= 10) out += static_cast<char>('0' + byte / 10 % 10);
    out += static_cast<char>('0' + byte % 10);
  }
  out += ']';
}

constexpr std::string_view head_start = "assertion `";
constexpr std::string_view head_end = "` failed";
constexpr std::string_view context_mark = ": ";
constexpr std::string_view label_end = ": ";
// More than a failure report's header needs, unless the case's name or
// source path is very long: then the text is copied after all.
constexpr std::size_t report_header_room = 4096;

}  // namespace

// Only views are kept, so the side's text and bytes must outlive this value.
ShownValue::ShownValue(const DebugSide& side) noexcept
    : text_(side.text), bytes_(side.bytes, side.byte_count), is_byte_list_(side.is_byte_list) {}

std::size_t ShownValue::length() const noexcept {
  return is_byte_list_ ? byte_list_length(bytes_) : text_.size();
}

void ShownValue::append_to(std::string& out) const {
  if (is_byte_list_) {
    append_byte_list(out, bytes_);
  } else {
    out += text_;
  }
}

std::string failure_text(std::string_view assertion, std::string_view context, std::string_view body,
                         std::initializer_list<LabelledLine> lines) {
  std::size_t width = 0;
  for (const LabelledLine& line : lines) width = std::max(width, line.label.size());
  std::size_t length = head_start.size() + assertion.size() + head_end.size() + body.size();
  if (!context.empty()) length += context_mark.size() + context.size();
  // The 2 is the newline plus the one column before the longest label; with its padding every
  // label takes width + 1 columns.
  for (const LabelledLine& line : lines) length += 2 + width + label_end.size() + line.value.length();

  std::string text;
  text.reserve(length + report_header_room);
  text += head_start;
  text += assertion;
  text += head_end;
  if (!context.empty()) {
    text += context_mark;
    text += context;
  }
  text += body;
  for (const LabelledLine& line : lines) {
    text += '\n';
    // For the labels left and right the width is 5, so left gets 2 spaces and right 1. No label is
    // longer than width, so the subtraction cannot wrap.
    text.append(width + 1 - line.label.size(), ' ');
    text += line.label;
    text += label_end;
    line.value.append_to(text);
  }
  return text;
}

std::string byte_list_text(const std::uint8_t* bytes, std::size_t count) {
  const std::span<const std::uint8_t> list(bytes, count);
  std::string text;
  text.reserve(byte_list_length(list));
  append_byte_list(text, list);
  return text;
}

}  // namespace gild::detail
