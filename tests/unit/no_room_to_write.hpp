#pragma once
// Writes past the file size limit fail with EFBIG (the signal it would send
// is ignored) while the object lives.

#include <sys/resource.h>

#include <csignal>

namespace gild::testing {

class NoRoomToWrite {
 public:
  NoRoomToWrite() {
    ::getrlimit(RLIMIT_FSIZE, &saved_limit_);
    previous_ = std::signal(SIGXFSZ, SIG_IGN);
    const rlimit none{0, saved_limit_.rlim_max};
    ::setrlimit(RLIMIT_FSIZE, &none);
  }
  NoRoomToWrite(const NoRoomToWrite&) = delete;
  NoRoomToWrite& operator=(const NoRoomToWrite&) = delete;
  ~NoRoomToWrite() {
    ::setrlimit(RLIMIT_FSIZE, &saved_limit_);
    std::signal(SIGXFSZ, previous_);
  }

 private:
  rlimit saved_limit_{};
  void (*previous_)(int) = nullptr;
};

}  // namespace gild::testing
