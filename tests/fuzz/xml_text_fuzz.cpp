// JUnit text: any output or attribute value must give well-formed XML that a
// parser reads back as the input, with U+FFFD only for what XML cannot hold,
// and captured output keeps the section layout the report has always had.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/checks/require.hpp"
#include "fuzz/checks/xml_check.hpp"
#include "report/xml_text.hpp"

namespace {

std::string replace_all(std::string_view text, std::string_view from, std::string_view to) {
  std::string out;
  std::size_t pos = 0;
  for (std::size_t found = text.find(from); found != std::string_view::npos; found = text.find(from, pos)) {
    out.append(text.substr(pos, found - pos));
    out.append(to);
    pos = found + from.size();
  }
  out.append(text.substr(pos));
  return out;
}

// The sections as a chain of replacements, the way the layout is described:
// exact wherever no "<![CDATA[" of the output itself stands right before a
// line break.
std::string cdata_by_replacements(std::string_view text) {
  std::string out = replace_all(text, "]]>", "]]]]><![CDATA[>");
  out = replace_all(out, "<?", "<]]><![CDATA[?");
  out = replace_all(out, "\n", "]]>&#xA;<![CDATA[");
  out = replace_all(out, "\r", "]]>&#xD;<![CDATA[");
  out = replace_all(out, "<![CDATA[]]>", "");
  return "<![CDATA[" + out + "]]>";
}

bool has_section_start_before_break(std::string_view text) {
  return text.find("<![CDATA[\n") != std::string_view::npos ||
         text.find("<![CDATA[\r") != std::string_view::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::string expected = fuzz::xml_reference_text(input);
  const std::string char_text = gild::xml_char_text(input);
  fuzz::require(char_text == expected, "xml_char_text gives the text XML can hold",
                fuzz::escaped(input) + " gave " + fuzz::escaped(char_text));

  const std::string attribute = gild::xml_attribute_text(input);
  const fuzz::XmlRead attribute_read = fuzz::read_xml_attribute(attribute);
  fuzz::require(attribute_read.error.empty(), "attribute value is well-formed",
                attribute_read.error + " in " + fuzz::escaped(attribute));
  fuzz::require(attribute_read.text == expected, "attribute value reads back",
                fuzz::escaped(input) + " read back as " + fuzz::escaped(attribute_read.text));

  const std::string cdata = gild::to_cdata(input);
  const fuzz::XmlRead cdata_read = fuzz::read_cdata_content(cdata);
  fuzz::require(cdata_read.error.empty(), "CDATA content is well-formed",
                cdata_read.error + " in " + fuzz::escaped(cdata));
  fuzz::require(cdata_read.text == expected, "CDATA content reads back",
                fuzz::escaped(input) + " read back as " + fuzz::escaped(cdata_read.text));
  if (!has_section_start_before_break(expected)) {
    const std::string layout = cdata_by_replacements(expected);
    fuzz::require(cdata == layout, "CDATA sections keep their layout",
                  fuzz::escaped(cdata) + " instead of " + fuzz::escaped(layout));
  }
  return 0;
}
