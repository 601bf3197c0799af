#pragma once
// The body of a JSON string: the text that goes between its quotes.
// Not API (gild::detail): shared by the runner and the support tier.

#include <string>
#include <string_view>

namespace gild::detail {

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

}  // namespace gild::detail

// Kept for one release, for code that used the names at the top of the
// namespace; each says what replaces it.
namespace gild {

using JsonEscapes [[deprecated("use gild::detail::JsonEscapes")]] = detail::JsonEscapes;
[[deprecated("use gild::detail::json_escape")]] inline std::string json_escape(
    std::string_view bytes, detail::JsonEscapes escapes = detail::JsonEscapes::ShortForms) {
  return detail::json_escape(bytes, escapes);
}
[[deprecated("use gild::detail::append_json_escaped")]] inline void append_json_escaped(
    std::string& out, std::string_view bytes, detail::JsonEscapes escapes = detail::JsonEscapes::ShortForms) {
  detail::append_json_escaped(out, bytes, escapes);
}

}  // namespace gild
