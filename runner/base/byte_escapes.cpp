/*
 * Copies text in runs: `copied` marks where the unwritten part starts, so each escape first
 * flushes the plain bytes before it.
 */
#include "base/byte_escapes.hpp"

#include <cstddef>

namespace gild {

void append_escaped(std::string& out, std::string_view text, const ByteEscapes& escapes) {
  std::size_t copied = 0;
  for (std::size_t pos = 0; pos < text.size(); ++pos) {
    const auto byte = static_cast<unsigned char>(text[pos]);
    // The size test must come first: a byte from 0x80 up would index past the table.
    if (byte >= escapes.size() || escapes[byte].empty()) continue;
    out.append(text.substr(copied, pos - copied));
    out.append(escapes[byte]);
    copied = pos + 1;
  }
  out.append(text.substr(copied));
}

}  // namespace gild
