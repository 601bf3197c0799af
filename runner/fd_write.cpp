/*
 * Drops from the view what each write took, so a short write resumes at the first unwritten byte.
 */
#include "fd_write.hpp"

#include <unistd.h>

#include <cerrno>

namespace gild {

std::error_code write_all(int fd, std::string_view bytes) noexcept {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return {errno, std::system_category()};
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return {};
}

}  // namespace gild
