#include "fuzz/checks/xml_check.hpp"

#include <cstdint>
#include <optional>

#include "fuzz/checks/utf8_reference.hpp"

namespace fuzz {
namespace {

bool is_xml_char(char32_t c) {
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
         (c >= 0x10000 && c <= 0x10FFFF);
}

struct Reference {
  char32_t code_point;
  std::size_t length;
};

// The reference at the start of `text` ("&...;"): a character reference in
// decimal or hexadecimal, or one of the five predefined entities.
std::optional<Reference> read_reference(std::string_view text) {
  const std::size_t end = text.find(';');
  if (end == std::string_view::npos) return std::nullopt;
  const std::string_view body = text.substr(1, end - 1);
  constexpr std::pair<std::string_view, char32_t> predefined[] = {
      {"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
  for (const auto& [name, code_point] : predefined) {
    if (body == name) return Reference{code_point, end + 1};
  }
  if (!body.starts_with("#")) return std::nullopt;
  const bool hex = body.starts_with("#x");
  const std::string_view digits = body.substr(hex ? 2 : 1);
  if (digits.empty() || digits.size() > 8) return std::nullopt;
  std::uint32_t value = 0;
  for (const char c : digits) {
    std::uint32_t digit = 0;
    if (c >= '0' && c <= '9') {
      digit = static_cast<std::uint32_t>(c - '0');
    } else if (hex && c >= 'a' && c <= 'f') {
      digit = static_cast<std::uint32_t>(c - 'a' + 10);
    } else if (hex && c >= 'A' && c <= 'F') {
      digit = static_cast<std::uint32_t>(c - 'A' + 10);
    } else {
      return std::nullopt;
    }
    value = value * (hex ? 16 : 10) + digit;
  }
  if (!is_xml_char(value)) return std::nullopt;
  return Reference{value, end + 1};
}

// Characters of the piece as the parser sees them after its line-end
// normalisation: a carriage return, alone or before a line feed, is a line
// feed. A raw line feed is refused outright, since the document must stay
// on one line.
class CharacterReader {
 public:
  explicit CharacterReader(std::string_view text) : text_(text) {}

  bool at_end() const { return pos_ >= text_.size(); }
  bool at(std::string_view expected) const { return text_.substr(pos_).starts_with(expected); }
  std::string_view rest() const { return text_.substr(pos_); }
  void skip(std::size_t bytes) { pos_ += bytes; }

  // The next character, or none with `error` set.
  std::optional<char32_t> next(std::string& error) {
    const Utf8Step step = decode_utf8(text_, pos_);
    if (!step.code_point) {
      error = "invalid UTF-8 at byte " + std::to_string(pos_);
      return std::nullopt;
    }
    if (*step.code_point == '\n') {
      error = "raw line feed at byte " + std::to_string(pos_);
      return std::nullopt;
    }
    if (!is_xml_char(*step.code_point)) {
      error = "character outside XML at byte " + std::to_string(pos_);
      return std::nullopt;
    }
    pos_ += step.length;
    return *step.code_point == '\r' ? char32_t{'\n'} : *step.code_point;
  }

  std::size_t pos() const { return pos_; }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

// The character reference at the reader, appended to `read`; false with
// read.error set when it is malformed.
bool take_reference(CharacterReader& reader, XmlRead& read) {
  const std::optional<Reference> reference = read_reference(reader.rest());
  if (!reference) {
    read.error = "bad reference at byte " + std::to_string(reader.pos());
    return false;
  }
  append_utf8(read.text, reference->code_point);
  reader.skip(reference->length);
  return true;
}

}  // namespace

XmlRead read_xml_attribute(std::string_view value) {
  XmlRead read;
  CharacterReader reader(value);
  while (!reader.at_end()) {
    if (reader.at("&")) {
      if (!take_reference(reader, read)) return read;
      continue;
    }
    if (reader.at("<") || reader.at("\"")) {
      read.error = "'" + std::string(1, reader.rest().front()) + "' in an attribute value at byte " +
                   std::to_string(reader.pos());
      return read;
    }
    const std::optional<char32_t> c = reader.next(read.error);
    if (!c) return read;
    // Attribute-value normalisation: white space characters become spaces.
    const bool blank = *c == '\t' || *c == '\n' || *c == '\r';
    append_utf8(read.text, blank ? char32_t{' '} : *c);
  }
  return read;
}

XmlRead read_cdata_content(std::string_view content) {
  XmlRead read;
  CharacterReader reader(content);
  while (!reader.at_end()) {
    if (reader.at("&#")) {
      if (!take_reference(reader, read)) return read;
      continue;
    }
    if (!reader.at("<![CDATA[")) {
      read.error = "neither a section nor a character reference at byte " + std::to_string(reader.pos());
      return read;
    }
    reader.skip(9);
    // A section ends at the first "]]>".
    while (!reader.at("]]>")) {
      if (reader.at_end()) {
        read.error = "unterminated section";
        return read;
      }
      const std::optional<char32_t> c = reader.next(read.error);
      if (!c) return read;
      append_utf8(read.text, *c);
    }
    reader.skip(3);
  }
  return read;
}

std::string xml_reference_text(std::string_view bytes) {
  const std::string text = lossy_utf8(bytes);
  std::string out;
  for (std::size_t pos = 0; pos < text.size();) {
    const Utf8Step step = decode_utf8(text, pos);
    if (step.code_point && is_xml_char(*step.code_point)) {
      out.append(text, pos, step.length);
    } else {
      out += replacement_character;
    }
    pos += step.length;
  }
  return out;
}

}  // namespace fuzz
