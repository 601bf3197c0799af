/*
 * Raises test failures as thrown Failure values and builds the texts that describe them.
 * fail_unexpected adds its prefix and goes through fail, the one place here that throws. The
 * debug_text overloads render single values, text by way of quoted_text, and equality_failure_text
 * puts two already rendered sides one above the other. No state is kept between calls.
 */
#include "gild/failure.hpp"

#include <cstdio>
#include <optional>
#include <string>

#include "gild/text.hpp"

namespace gild {

void fail(std::string message, SourceLocation where) { throw Failure(std::move(message), where); }

void fail_unexpected(std::string_view description, SourceLocation where) {
  fail("unexpected error: " + std::string(description), where);
}

std::string debug_text(std::int64_t value) { return std::to_string(value); }
std::string debug_text(std::uint64_t value) { return std::to_string(value); }
std::string debug_text(bool value) { return value ? "true" : "false"; }

std::string debug_text(std::span<const std::uint8_t> bytes) {
  std::string text = "[";
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i != 0) text += ", ";
    // The byte is promoted to int, so it prints as a decimal number and not as a character: the
    // bytes 1 and 255 give [1, 255].
    text += std::to_string(bytes[i]);
  }
  text += "]";
  return text;
}

std::string debug_text(std::string_view text) { return quoted_text(text); }

std::string quoted_text(std::string_view text) {
  std::string quoted = "\"";
  const auto escape = [&quoted](const char* format, unsigned value) {
    char buffer[12];
    std::snprintf(buffer, sizeof buffer, format, value);
    quoted += buffer;
  };
  std::size_t pos = 0;
  while (pos < text.size()) {
    const char c = text[pos];
    // Where char is signed, a byte such as 0xC3 would be negative and pass for a control character
    // below 0x20.
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '"': quoted += "\\\""; break;
      case '\\': quoted += "\\\\"; break;
      case '\n': quoted += "\\n"; break;
      case '\r': quoted += "\\r"; break;
      case '\t': quoted += "\\t"; break;
      case '\0': quoted += "\\0"; break;
      default:
        if (byte < 0x20 || byte == 0x7F) {
          escape("\\x%02x", byte);
        } else if (byte >= 0x80) {
          // Whole UTF-8 characters stay as they are, but for the C1 controls;
          // bytes that are not UTF-8 are shown as escapes.
          const std::optional<Utf8Character> character = decode_utf8(text, pos);
          if (!character) {
            escape("\\x%02x", byte);
          } else {
            if (character->code_point < 0xA0) {
              escape("\\u%04x", static_cast<unsigned>(character->code_point));
            } else {
              quoted += text.substr(pos, character->length);
            }
            // The whole character is consumed here, so continue skips the ++pos below, which would
            // drop the byte that follows it.
            pos += character->length;
            continue;
          }
        } else {
          quoted += c;
        }
    }
    ++pos;
  }
  quoted += '"';
  return quoted;
}

std::string equality_failure_text(std::string_view context, std::string_view left,
                                  std::string_view right) {
  std::string text = "assertion `left == right` failed";
  if (!context.empty()) {
    text += ": ";
    text += context;
  }
  text += "\n  left: ";
  text += left;
  text += "\n right: ";
  text += right;
  return text;
}

}  // namespace gild
