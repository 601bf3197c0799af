#include "gild/failure.hpp"

#include <span>
#include <string>

#include "suite/case_checks.hpp"

namespace gild {

void fail(std::string message, SourceLocation where) {
  throw Failure(detail::decorated_failure_text(std::move(message)), where);
}

void fail_unexpected(std::string_view description, SourceLocation where) {
  fail("unexpected error: " + std::string(description), where);
}

namespace {

std::size_t decimal_length(std::uint8_t byte) { return byte >= 100 ? 3 : byte >= 10 ? 2 : 1; }

// The length of "[78, 111, 10]" for the bytes.
std::size_t byte_list_length(std::span<const std::uint8_t> bytes) {
  std::size_t length = 2;
  for (const std::uint8_t byte : bytes) length += decimal_length(byte);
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
    if (byte >= 10) out += static_cast<char>('0' + byte / 10 % 10);
    out += static_cast<char>('0' + byte % 10);
  }
  out += ']';
}

std::span<const std::uint8_t> side_bytes(const detail::DebugSide& side) {
  return {side.bytes, side.byte_count};
}

std::size_t side_length(const detail::DebugSide& side) {
  return side.is_byte_list ? byte_list_length(side_bytes(side)) : side.text.size();
}

void append_side(std::string& out, const detail::DebugSide& side) {
  if (side.is_byte_list) {
    append_byte_list(out, side_bytes(side));
  } else {
    out += side.text;
  }
}

constexpr std::string_view equality_head = "assertion `left == right` failed";
constexpr std::string_view left_label = "\n  left: ";
constexpr std::string_view right_label = "\n right: ";
// More than a failure report's header needs, unless the case's name or
// source path is very long: then the message is copied after all.
constexpr std::size_t report_header_room = 4096;

}  // namespace

void check(bool condition, SourceLocation where) {
  if (!condition) fail("assertion `condition` failed", where);
}

namespace detail {

std::string byte_list_text(const std::uint8_t* bytes, std::size_t count) {
  const std::span<const std::uint8_t> list(bytes, count);
  std::string text;
  text.reserve(byte_list_length(list));
  append_byte_list(text, list);
  return text;
}

std::string equality_failure_message(std::string_view context, const DebugSide& left,
                                     const DebugSide& right) {
  std::string text;
  const std::size_t context_length = context.empty() ? 0 : 2 + context.size();
  text.reserve(equality_head.size() + context_length + left_label.size() + side_length(left) +
               right_label.size() + side_length(right) + report_header_room);
  text += equality_head;
  if (!context.empty()) {
    text += ": ";
    text += context;
  }
  text += left_label;
  append_side(text, left);
  text += right_label;
  append_side(text, right);
  return text;
}

}  // namespace detail

}  // namespace gild
