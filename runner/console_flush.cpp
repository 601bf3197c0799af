#include "console_flush.hpp"

#include <stdio_ext.h>

#include <cstdio>
#include <iostream>

namespace gild {
namespace {

// fflush takes the stream's lock even when there is nothing to write; the
// runner flushes before each of its writes, so the common empty case is
// checked first.
void flush_if_pending(std::FILE* stream) noexcept {
  if (::__fpending(stream) != 0) std::fflush(stream);
}

}  // namespace

void flush_standard_streams() noexcept {
  try {
    std::cout.flush();
    std::clog.flush();
  } catch (...) {
    // A stream set to throw on failure: its bytes are lost either way.
  }
  flush_if_pending(stdout);
  flush_if_pending(stderr);
}

}  // namespace gild
