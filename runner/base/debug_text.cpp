// The debug_text forms that need more than a template: integers, text,
// floating point, addresses, enumerations and the names of types.

#include <cxxabi.h>

#include <charconv>
#include <cstdio>
#include <optional>
#include <ostream>
#include <sstream>
#include <system_error>

#include "base/free_deleter.hpp"
#include "gild/debug_text.hpp"
#include "gild/text.hpp"

namespace gild {
namespace {

// std::to_chars without a format gives the shortest text that reads back to
// the same value ("0.1", "1e+20", "-0", "inf", "nan").
template <class Float>
std::string shortest_text(Float value) {
  char buffer[64];
  const std::to_chars_result result = std::to_chars(buffer, buffer + sizeof buffer, value);
  if (result.ec != std::errc()) return "?";
  // to_chars writes no terminating null, so the end of the text comes from result.ptr.
  return std::string(buffer, result.ptr);
}

}  // namespace

std::string debug_text(std::int64_t value) { return std::to_string(value); }
std::string debug_text(std::uint64_t value) { return std::to_string(value); }
std::string debug_text(bool value) { return value ? "true" : "false"; }

std::string debug_text(std::string_view text) { return quoted_text(text); }

// Walks the text by position, not by character, because a step covers one byte in most branches
// but a whole sequence for valid UTF-8.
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
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '"': quoted += "\\\""; break;
      case '\\': quoted += "\\\\"; break;
      case '\n': quoted += "\\n"; break;
      case '\r': quoted += "\\r"; break;
      case '\t': quoted += "\\t"; break;
      case '\0': quoted += "\\0"; break;
      default:
        // Tested on the unsigned byte: where char is signed, bytes from 0x80 up are negative and
        // would pass as control characters.
        if (byte < 0x20 || byte == 0x7F) {
          escape("\\x%02x", byte);
        } else if (byte >= 0x80) {
          // Whole UTF-8 characters stay as they are, but for the C1 controls;
          // bytes that are not UTF-8 are shown as escapes.
          const std::optional<detail::Utf8Character> character = detail::decode_utf8(text, pos);
          // Only this one byte is escaped and pos moves on by one, so decoding starts afresh at
          // the next byte: a lone 0xC3 before "(" gives \xc3(.
          if (!character) {
            escape("\\x%02x", byte);
          } else {
            if (character->code_point < 0xA0) {
              escape("\\u%04x", static_cast<unsigned>(character->code_point));
            } else {
              quoted += text.substr(pos, character->length);
            }
            pos += character->length;
            // Skips the ++pos below, which would drop the first byte after the character.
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

std::string debug_text(float value) { return shortest_text(value); }
std::string debug_text(double value) { return shortest_text(value); }
std::string debug_text(long double value) { return shortest_text(value); }

std::string debug_text(std::nullptr_t) { return "nullptr"; }

std::string type_name(const std::type_info& type) {
  int status = 0;
  // With a null buffer __cxa_demangle allocates the result with malloc, so the caller has to free
  // it; the pointer holds it until the text is copied into the returned string.
  const MallocPtr<char> demangled(abi::__cxa_demangle(type.name(), nullptr, nullptr, &status));
  if (status == 0 && demangled != nullptr) return demangled.get();
  // A name that can't be demangled is shown in its raw form.
  return type.name();
}

namespace detail {

std::string address_text(std::uintptr_t address) {
  // Room for "0x", two hex digits per byte and the terminating null: 19 characters for an 8-byte
  // address.
  char buffer[2 + 2 * sizeof address + 1];
  std::snprintf(buffer, sizeof buffer, "0x%jx", static_cast<std::uintmax_t>(address));
  return buffer;
}

// The value's type is erased here, so `write` must be the function that knows what `value` points
// to.
std::string streamed_text(void (*write)(std::ostream&, const void*), const void* value) {
  std::ostringstream stream;
  write(stream, value);
  return stream.str();
}

// A type Color with the value text 2 gives "Color(2)".
std::string enumeration_text(const std::type_info& type, std::string_view value) {
  return type_name(type) + "(" + std::string(value) + ")";
}

}  // namespace detail
}  // namespace gild
