#pragma once
// Whole-file reads and writes whose errors carry the system's error code, so
// that failure messages can give the system's own text, and the reading step
// that every byte a child writes goes through.

#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "gild/expected.hpp"

namespace golden {

gild::Expected<std::string> read_whole_file(const std::filesystem::path& path);

// Creates the file, or empties it first.
std::error_code write_whole_file(const std::filesystem::path& path, std::string_view content);

// Writes all of `text` to `fd`, however many writes it takes.
std::error_code write_all(int fd, std::string_view text);

// One read(2) of at most `limit` bytes from `fd` straight onto the end of
// `bytes` (a std::string or a byte vector): no buffer in between, and the
// capacity doubles when it runs short. Only the part about to be read is
// resized into, so no memory is touched beyond what arrives. Returns what
// read returned: the count, 0 at end of file, -1 with errno set.
template <class Bytes>
ssize_t read_append(int fd, Bytes& bytes, std::size_t limit) {
  const std::size_t used = bytes.size();
  if (bytes.capacity() - used < std::min<std::size_t>(limit, 4096)) {
    bytes.reserve(std::max(bytes.capacity() * 2, used + limit));
  }
  const std::size_t room = std::min(limit, bytes.capacity() - used);
  bytes.resize(used + room);
  const ssize_t count = ::read(fd, bytes.data() + used, room);
  bytes.resize(used + static_cast<std::size_t>(std::max<ssize_t>(count, 0)));
  return count;
}

}  // namespace golden
