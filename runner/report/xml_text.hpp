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

// The value between the quotes of an attribute: & < " and line feed as
// references, so that the document stays on one line.
std::string xml_attribute_text(std::string_view value);

// The output as CDATA sections joined by "&#xA;" references: no line feed is
// left, and "]]>" and "<?" in the output cannot end a section early.
std::string to_cdata(std::string_view output);

struct JunitNames {
  std::string classname;
  std::string name;

  bool operator==(const JunitNames&) const = default;
};

JunitNames junit_names(const TestEntry& entry);

}  // namespace gild
