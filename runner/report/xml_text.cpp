#include "report/xml_text.hpp"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "base/byte_escapes.hpp"
#include "gild/text.hpp"
#include "gild/white_space.hpp"

namespace gild {
namespace {

// Control bytes XML 1.0 forbids; tab, line feed and carriage return are allowed.
bool is_forbidden_control(unsigned char byte) {
  return byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r';
}

// U+FFFE and U+FFFF, the two noncharacters outside XML's Char production
// that valid UTF-8 can still carry.
bool is_forbidden_noncharacter(std::string_view text, std::size_t pos) {
  return text.substr(pos, 2) == "\xEF\xBF" && pos + 2 < text.size() &&
         (text[pos + 2] == '\xBE' || text[pos + 2] == '\xBF');
}

// One section holding `line`, which has no line break. Inside it "]]>" would
// end the section early, and "<?" is kept out of it too: each is split
// between two sections.
void append_cdata_section(std::string& out, std::string_view line) {
  out += "<![CDATA[";
  std::size_t pos = 0;
  for (std::size_t mark = line.find_first_of("]<"); mark != std::string_view::npos;
       mark = line.find_first_of("]<", pos)) {
    out.append(line.substr(pos, mark - pos));
    if (line.substr(mark, 3) == "]]>") {
      out += "]]]]><![CDATA[>";
      pos = mark + 3;
    } else if (line.substr(mark, 2) == "<?") {
      out += "<]]><![CDATA[?";
      pos = mark + 2;
    } else {
      out += line[mark];
      pos = mark + 1;
    }
  }
  out.append(line.substr(pos));
  out += "]]>";
}

std::vector<std::string_view> split(std::string_view text, std::string_view separator) {
  std::vector<std::string_view> parts;
  std::size_t pos = 0;
  for (std::size_t found = text.find(separator); found != std::string_view::npos;
       found = text.find(separator, pos)) {
    parts.push_back(text.substr(pos, found - pos));
    pos = found + separator.size();
  }
  parts.push_back(text.substr(pos));
  return parts;
}

constexpr ByteEscapes attribute_escapes = [] {
  ByteEscapes escapes{};
  escapes['&'] = "&amp;";
  escapes['<'] = "&lt;";
  escapes['"'] = "&quot;";
  // Raw tab, line feed and carriage return would read back as spaces.
  escapes['\t'] = "&#x9;";
  escapes['\n'] = "&#xA;";
  escapes['\r'] = "&#xD;";
  return escapes;
}();

// The output as xml_char_text gives it: itself when nothing in it needs
// replacing (the common case), else the replaced text, kept in `replaced`.
std::string_view xml_char_view(std::string_view bytes, std::string& replaced) {
  bool clean = detail::is_valid_utf8(bytes);
  for (std::size_t pos = 0; clean && pos < bytes.size(); ++pos) {
    clean = !is_forbidden_control(static_cast<unsigned char>(bytes[pos])) &&
            !is_forbidden_noncharacter(bytes, pos);
  }
  if (clean) return bytes;
  replaced = xml_char_text(bytes);
  return replaced;
}

}  // namespace

std::string xml_char_text(std::string_view bytes) {
  std::string decoded;
  if (!detail::is_valid_utf8(bytes)) {
    decoded = detail::utf8_lossy(bytes);
    bytes = decoded;
  }
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t pos = 0; pos < bytes.size(); ++pos) {
    if (is_forbidden_control(static_cast<unsigned char>(bytes[pos]))) {
      out += detail::replacement_character;
    } else if (is_forbidden_noncharacter(bytes, pos)) {
      out += detail::replacement_character;
      pos += 2;
    } else {
      out += bytes[pos];
    }
  }
  return out;
}

std::string xml_attribute_text(std::string_view value) {
  const std::string text = xml_char_text(value);
  std::string out;
  out.reserve(text.size());
  append_escaped(out, text, attribute_escapes);
  return out;
}

std::string to_cdata(std::string_view output) {
  std::string replaced;
  const std::string_view text = xml_char_view(output, replaced);
  const std::size_t breaks = static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return c == '\n' || c == '\r'; }));
  std::string out;
  // Each line break becomes a reference between two sections.
  out.reserve(text.size() + breaks * std::string_view("]]>&#xA;<![CDATA[").size() + 24);
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find_first_of("\n\r", start);
    const std::string_view line = text.substr(start, end - start);
    // The first and the last section are always written, so that the
    // element holds at least one section and a leading or trailing line
    // break keeps its empty section; an empty one between two breaks is not.
    if (start == 0 || end == std::string::npos || !line.empty()) append_cdata_section(out, line);
    if (end == std::string::npos) break;
    out += text[end] == '\n' ? "&#xA;" : "&#xD;";
    start = end + 1;
  }
  return out;
}

JunitNames junit_names(const TestEntry& entry) {
  const std::string_view name = entry.name;
  switch (entry.test_kind) {
    case TestKind::Integration: return {"integration", std::string(name)};
    case TestKind::Unit: {
      const std::size_t last = name.size() - split(name, "::").back().size();
      if (last == 0) return {"unit", std::string(name)};
      // The separator before the last part; splitting from the left matters
      // for runs of colons such as "a:::b".
      return {std::string(name.substr(0, last - 2)), std::string(name.substr(last))};
    }
    case TestKind::DocExample: {
      const std::vector<std::string_view> parts = split(name, " - ");
      if (parts.size() != 2) return {"doc", std::string(name)};
      return {std::string(detail::trim_white_space(parts[0])),
              std::string(detail::trim_white_space(parts[1]))};
    }
    case TestKind::Unknown: break;
  }
  return {"unknown", std::string(name)};
}

}  // namespace gild
