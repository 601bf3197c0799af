/*
 * Ends the process with a message on stderr when a property does not hold, and makes arbitrary
 * bytes printable for such messages.
 */
#include "fuzz/checks/require.hpp"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace fuzz {

void require(bool holds, std::string_view property, std::string_view detail) {
  if (holds) return;
  // A string_view need not end in a NUL, so the lengths are passed as precisions.
  std::fprintf(stderr, "property broken: %.*s\n%.*s\n", static_cast<int>(property.size()), property.data(),
               static_cast<int>(detail.size()), detail.data());
  std::abort();
}

std::string escaped(std::string_view bytes) {
  std::string out = "\"";
  for (const char c : bytes) {
    // Where char is signed, byte 0x80 would otherwise print as ffffff80.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (byte < 0x20 || byte >= 0x7F) {
      char buffer[8];
      std::snprintf(buffer, sizeof buffer, "\\x%02x", byte);
      out += buffer;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

}  // namespace fuzz
