/*
 * Parses one event line into key and value pairs and stops at the first departure from the fixed
 * layout. read_json_line drives a Reader, whose methods move a shared position forward and record
 * the first error; strings are cut out at their closing quote and then decoded by
 * decode_json_string. A failed step must not be followed by more reading, since the position may
 * then lie past the end of the text.
 */
#include "fuzz/checks/json_check.hpp"

#include <cstdint>
#include <optional>

#include "fuzz/checks/utf8_reference.hpp"

namespace fuzz {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Four hexadecimal digits, either case.
std::optional<std::uint32_t> hex_value(std::string_view text, std::size_t pos) {
  // The length is tested first because substr would quietly return fewer digits near the end.
  if (text.size() < pos + 4) return std::nullopt;
  std::uint32_t value = 0;
  for (const char c : text.substr(pos, 4)) {
    value <<= 4;
    if (is_digit(c)) {
      value |= static_cast<std::uint32_t>(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      value |= static_cast<std::uint32_t>(c - 'a' + 10);
    } else if (c >= 'A' && c <= 'F') {
      value |= static_cast<std::uint32_t>(c - 'A' + 10);
    } else {
      return std::nullopt;
    }
  }
  return value;
}

std::optional<char> simple_escape(char kind) {
  switch (kind) {
    case '"': return '"';
    case '\\': return '\\';
    case '/': return '/';
    case 'b': return '\b';
    case 'f': return '\f';
    case 'n': return '\n';
    case 'r': return '\r';
    case 't': return '\t';
    default: return std::nullopt;
  }
}

class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  bool literal(std::string_view expected) {
    if (at(expected)) {
      pos_ += expected.size();
      return true;
    }
    fail("expected \"" + std::string(expected) + "\"");
    return false;
  }

  bool at(std::string_view expected) const { return text_.substr(pos_).starts_with(expected); }
  bool at_end() const { return pos_ == text_.size(); }

  // A string in double quotes, decoded.
  std::optional<std::string> string() {
    if (!literal("\"")) return std::nullopt;
    const std::size_t start = pos_;
    // The closing quote is the first one not escaped.
    while (pos_ < text_.size() && text_[pos_] != '"') pos_ += text_[pos_] == '\\' ? 2u : 1u;
    // An escape is skipped as two bytes, so a backslash at the very end carries the position one
    // past the size; hence >= and not ==.
    if (pos_ >= text_.size()) return fail("unterminated string");
    std::string error;
    std::string decoded = decode_json_string(text_.substr(start, pos_ - start), error);
    // The message ends up with two positions: the one inside the string body, then that of the
    // closing quote in the line.
    if (!error.empty()) return fail(error);
    ++pos_;
    return decoded;
  }

  // -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
  std::optional<JsonNumber> number() {
    const std::size_t start = pos_;
    if (at("-")) ++pos_;
    // A leading zero ends the whole part, so "01" reads as 0 and the stray 1 fails at the next
    // separator.
    if (at("0")) {
      ++pos_;
    } else if (!digits()) {
      return fail("expected a value");
    }
    if (at(".")) {
      ++pos_;
      if (!digits()) return fail("expected digits after the decimal point");
    }
    if (at("e") || at("E")) {
      ++pos_;
      if (at("+") || at("-")) ++pos_;
      if (!digits()) return fail("expected exponent digits");
    }
    return JsonNumber{std::string(text_.substr(start, pos_ - start))};
  }

  std::optional<JsonValue> value() {
    if (at("\"")) {
      std::optional<std::string> text = string();
      if (!text) return std::nullopt;
      return JsonValue(std::move(*text));
    }
    for (const bool word : {true, false}) {
      if (at(word ? "true" : "false")) {
        pos_ += word ? 4 : 5;
        return JsonValue(word);
      }
    }
    // Numbers are tried last, so null, arrays and nested objects are refused with the message
    // "expected a value".
    std::optional<JsonNumber> read = number();
    if (!read) return std::nullopt;
    return JsonValue(std::move(*read));
  }

  const std::string& error() const { return error_; }

  std::nullopt_t fail(std::string_view why) {
    // Later failures keep the first message. The returned nullopt converts to whichever optional
    // the calling method returns.
    if (error_.empty()) error_ = std::string(why) + " at byte " + std::to_string(pos_);
    return std::nullopt;
  }

 private:
  bool digits() {
    const std::size_t start = pos_;
    while (pos_ < text_.size() && is_digit(text_[pos_])) ++pos_;
    return pos_ > start;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  std::string error_;
};

}  // namespace

// On failure the part decoded so far comes back too. On success error is left untouched, so it
// must be empty beforehand for a caller to tell the two apart.
std::string decode_json_string(std::string_view body, std::string& error) {
  std::string out;
  const auto reject = [&](std::string_view why, std::size_t pos) {
    error = std::string(why) + " at byte " + std::to_string(pos) + " of the string";
    return out;
  };
  for (std::size_t pos = 0; pos < body.size();) {
    const auto byte = static_cast<std::uint8_t>(body[pos]);
    if (byte == '"') return reject("unescaped quote", pos);
    if (byte < 0x20) return reject("raw control character", pos);
    if (byte != '\\') {
      const Utf8Step step = decode_utf8(body, pos);
      if (!step.code_point) return reject("invalid UTF-8", pos);
      out.append(body.substr(pos, step.length));
      pos += step.length;
      continue;
    }
    if (pos + 1 >= body.size()) return reject("escape at the end", pos);
    const char kind = body[pos + 1];
    if (const std::optional<char> simple = simple_escape(kind)) {
      out += *simple;
      pos += 2;
      continue;
    }
    if (kind != 'u') return reject("unknown escape", pos);
    const std::optional<std::uint32_t> unit = hex_value(body, pos + 2);
    if (!unit) return reject("bad \\u escape", pos);
    char32_t code_point = *unit;
    std::size_t length = 6;
    if (*unit >= 0xDC00 && *unit <= 0xDFFF) return reject("lone low surrogate", pos);
    if (*unit >= 0xD800 && *unit <= 0xDBFF) {
      // The successful hex_value call above proves that the body reaches pos + 6, so this substr
      // cannot throw.
      const std::optional<std::uint32_t> low =
          body.substr(pos + 6, 2) == "\\u" ? hex_value(body, pos + 8) : std::nullopt;
      if (!low || *low < 0xDC00 || *low > 0xDFFF) return reject("lone high surrogate", pos);
      // Each half gives ten bits: D83D and DE00 make 10000 + F400 + 200 = 1F600, all in hex.
      code_point = 0x10000 + ((*unit - 0xD800) << 10) + (*low - 0xDC00);
      length = 12;
    }
    append_utf8(out, code_point);
    pos += length;
  }
  return out;
}

JsonLineRead read_json_line(std::string_view line) {
  JsonLineRead result;
  Reader reader(line);
  const auto finish = [&] {
    result.error = reader.error();
    return result;
  };
  if (!reader.literal("{ ")) return finish();
  // An object without members has two spaces between its braces, since the opening and the closing
  // literal carry one each.
  while (!reader.at(" }")) {
    if (!result.members.empty() && !reader.literal(", ")) return finish();
    std::optional<std::string> key = reader.string();
    if (!key || !reader.literal(": ")) return finish();
    std::optional<JsonValue> value = reader.value();
    if (!value) return finish();
    // Repeated keys are kept, in order of appearance.
    result.members.push_back({std::move(*key), std::move(*value)});
  }
  if (!reader.literal(" }\n")) return finish();
  if (!reader.at_end()) reader.fail("text after the line feed");
  return finish();
}

}  // namespace fuzz
