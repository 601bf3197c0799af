#pragma once
// Reading back the quoted form of a text that failure messages show: double
// quotes around it, backslash escapes inside.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz {

struct QuotedRead {
  std::string bytes;  // the text the quoted form stands for
  std::string error;  // empty when it was read
};

// Escapes: \" \\ \n \r \t \0, \xHH for one byte, \uHHHH for a character
// (written as UTF-8). Everything else must be printable UTF-8: no C0 or C1
// control character and no DEL stands raw between the quotes.
QuotedRead read_quoted(std::string_view quoted);

struct ByteListRead {
  std::vector<std::uint8_t> bytes;
  std::string error;
};

// "[78, 111, 10]": decimal byte values joined by ", " in brackets.
ByteListRead read_byte_list(std::string_view text);

}  // namespace fuzz
