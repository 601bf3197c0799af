#pragma once
// Escaping by a table of ASCII bytes, for the text formats whose special
// characters are all ASCII (JSON strings, XML attribute values).

#include <array>
#include <string>
#include <string_view>

namespace gild {

// What each ASCII byte is written as; empty for a byte that stays as it is.
// Bytes from 0x80 up always stay.
using ByteEscapes = std::array<std::string_view, 128>;

// Appends `text` to `out` with each byte that has an escape written as that
// escape; the runs of bytes between are copied whole.
void append_escaped(std::string& out, std::string_view text, const ByteEscapes& escapes);

}  // namespace gild
