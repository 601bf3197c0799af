#include "console_flush.hpp"

#include <cstdio>
#include <iostream>

namespace gild {

void flush_standard_streams() noexcept {
  try {
    std::cout.flush();
    std::clog.flush();
  } catch (...) {
    // A stream set to throw on failure: its bytes are lost either way.
  }
  std::fflush(stdout);
  std::fflush(stderr);
}

}  // namespace gild
