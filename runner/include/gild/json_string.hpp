#pragma once
// The body of a JSON string: the text that goes between its quotes.

#include <string>
#include <string_view>

namespace gild {

enum class JsonEscapes {
  // \b \t \n \f \r where JSON has a short form, \u00XX for the other control
  // characters and for DEL: the json reports' form.
  ShortForms,
  // Only what JSON requires: quote, backslash, and each control character as
  // \u00XX.
  RequiredOnly,
};

// The bytes with quote, backslash and control bytes escaped as `escapes`
// says; every other byte, multi-byte UTF-8 included, is copied as it is.
std::string json_escape(std::string_view bytes, JsonEscapes escapes = JsonEscapes::ShortForms);
void append_json_escaped(std::string& out, std::string_view bytes,
                         JsonEscapes escapes = JsonEscapes::ShortForms);

}  // namespace gild
