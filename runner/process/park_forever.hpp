#pragma once
// For a thread that lost the race to end the process: it waits, without
// writing anything more, until the thread that won has ended it.

#include <unistd.h>

namespace gild {

[[noreturn]] inline void park_forever() noexcept {
  for (;;) ::pause();
}

}  // namespace gild
