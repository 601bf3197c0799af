#pragma once
// Text pieces of the JUnit document: attribute values, captured output as
// CDATA sections, and the (classname, name) pair of an entry.

#include <string>
#include <string_view>

#include "gild/entry.hpp"

namespace gild {

// The bytes as UTF-8 text (invalid sequences as U+FFFD) with every character
// that XML 1.0 does not allow also written as U+FFFD.
std::string xml_char_text(std::string_view bytes);

// The value between the quotes of an attribute: & < " as entity references;
// tab, line feed and carriage return as character references, so that the
// document stays on one line and a parser reads them back unchanged.
std::string xml_attribute_text(std::string_view value);

// The output as CDATA sections joined by "&#xA;" and "&#xD;" references: no
// line break is left for a parser to normalise, and "]]>" and "<?" in the
// output cannot end a section early. The first and last sections are always
// there; an empty one between two line breaks is left out.
std::string to_cdata(std::string_view output);

struct JunitNames {
  std::string classname;
  std::string name;

  bool operator==(const JunitNames&) const = default;
};

JunitNames junit_names(const TestEntry& entry);

}  // namespace gild
