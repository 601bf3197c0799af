#pragma once
// A purpose-built reader of the two forms the JUnit document puts text in: an
// attribute value between double quotes, and element content made of CDATA
// sections and character references. It reads them as a conforming XML 1.0
// parser would, normalisation included, and rejects what such a parser
// would reject or what would break the document's single line.

#include <string>
#include <string_view>

namespace fuzz {

struct XmlRead {
  std::string text;   // what a parser hands to the application
  std::string error;  // empty when the piece is well-formed
};

// `value` is the text between the quotes of an attribute.
XmlRead read_xml_attribute(std::string_view value);

// `content` is the whole content of an element such as system-out.
XmlRead read_cdata_content(std::string_view content);

// The text as XML can carry it: ill-formed UTF-8 and every character outside
// XML 1.0's Char production as U+FFFD.
std::string xml_reference_text(std::string_view bytes);

}  // namespace fuzz
