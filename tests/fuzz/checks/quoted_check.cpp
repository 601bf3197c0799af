/*
 * Turns two printed forms back into bytes, refusing spellings outside the expected layout.
 * read_quoted walks the body between the quotes, copying raw characters as they stand and turning
 * escapes into bytes; read_byte_list consumes its text from the front. Both stop at the first
 * error and return it together with what was read up to there.
 */
#include "fuzz/checks/quoted_check.hpp"

#include <charconv>
#include <optional>

#include "fuzz/checks/utf8_reference.hpp"

namespace fuzz {
namespace {

std::optional<std::uint32_t> lowercase_hex(std::string_view digits, std::size_t count) {
  if (digits.size() < count) return std::nullopt;
  std::uint32_t value = 0;
  for (const char c : digits.substr(0, count)) {
    value <<= 4;
    if (c >= '0' && c <= '9') {
      value |= static_cast<std::uint32_t>(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      value |= static_cast<std::uint32_t>(c - 'a' + 10);
    } else {
      // Uppercase digits end here too, so \x0A is refused while \x0a is read.
      return std::nullopt;
    }
  }
  return value;
}

bool is_control(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

}  // namespace

QuotedRead read_quoted(std::string_view quoted) {
  QuotedRead read;
  const auto reject = [&](std::string_view why, std::size_t pos) {
    read.error = std::string(why) + " at byte " + std::to_string(pos);
    return read;
  };
  // The size test keeps a lone quote from serving as both the opening and the closing one.
  if (quoted.size() < 2 || quoted.front() != '"' || quoted.back() != '"') return reject("not in quotes", 0);
  const std::string_view body = quoted.substr(1, quoted.size() - 2);
  for (std::size_t pos = 0; pos < body.size();) {
    // Positions in the body are one less than in the quoted text, hence the + 1 in the messages.
    if (body[pos] == '"') return reject("unescaped quote", pos + 1);
    if (body[pos] != '\\') {
      const Utf8Step step = decode_utf8(body, pos);
      if (!step.code_point) return reject("raw invalid UTF-8", pos + 1);
      if (is_control(*step.code_point)) return reject("raw control character", pos + 1);
      read.bytes.append(body.substr(pos, step.length));
      pos += step.length;
      continue;
    }
    if (pos + 1 >= body.size()) return reject("escape at the end", pos + 1);
    const char kind = body[pos + 1];
    const std::string_view simple_kinds = "\"\\nrt0";
    // The two strings pair up by index. The length is given because the last byte is a NUL, which
    // would otherwise be left out of the view.
    const std::string_view simple_bytes = std::string_view("\"\\\n\r\t\0", 6);
    if (const std::size_t index = simple_kinds.find(kind); index != std::string_view::npos) {
      read.bytes += simple_bytes[index];
      pos += 2;
    } else if (kind == 'x') {
      const std::optional<std::uint32_t> byte = lowercase_hex(body.substr(pos + 2), 2);
      if (!byte) return reject("bad \\x escape", pos + 1);
      // Printable ASCII stands for itself.
      if (*byte >= 0x20 && *byte < 0x7F) return reject("needless \\x escape", pos + 1);
      read.bytes += static_cast<char>(*byte);
      pos += 4;
    } else if (kind == 'u') {
      const std::optional<std::uint32_t> code_point = lowercase_hex(body.substr(pos + 2), 4);
      if (!code_point || (*code_point >= 0xD800 && *code_point <= 0xDFFF)) {
        return reject("bad \\u escape", pos + 1);
      }
      append_utf8(read.bytes, *code_point);
      pos += 6;
    } else {
      return reject("unknown escape", pos + 1);
    }
  }
  return read;
}

ByteListRead read_byte_list(std::string_view text) {
  ByteListRead read;
  if (text.size() < 2 || text.front() != '[' || text.back() != ']') {
    read.error = "not in brackets";
    return read;
  }
  std::string_view rest = text.substr(1, text.size() - 2);
  while (!rest.empty()) {
    // A separator is due once a byte has been read, so "[]" is an empty list and "[1, ]" fails for
    // want of a number.
    if (!read.bytes.empty()) {
      if (!rest.starts_with(", ")) {
        read.error = "expected \", \" before \"" + std::string(rest) + "\"";
        return read;
      }
      rest.remove_prefix(2);
    }
    unsigned value = 0;
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
    const std::string_view digits = rest.substr(0, static_cast<std::size_t>(end - rest.data()));
    // Plain decimal: no sign, no leading zero, at most 255.
    if (error != std::errc{} || value > 255 || (digits.size() > 1 && digits.front() == '0')) {
      read.error = "bad byte value in \"" + std::string(rest) + "\"";
      return read;
    }
    read.bytes.push_back(static_cast<std::uint8_t>(value));
    rest.remove_prefix(digits.size());
  }
  return read;
}

}  // namespace fuzz
