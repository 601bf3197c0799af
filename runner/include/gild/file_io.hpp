#pragma once
// Whole byte strings through file descriptors, and whole files. Errors are
// values that carry the system's error code, so that messages can give the
// system's own text; interrupted calls are retried.
// Not API (gild::detail): shared by the runner and the support tier.

#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "gild/expected.hpp"

namespace gild::detail {

// Writes all of `bytes` to `fd`, however many writes it takes; the error of
// the write that failed, if one did. Only write(2) is called, so signal
// handlers may use it too.
std::error_code write_all(int fd, std::string_view bytes) noexcept;

// One read(2) of at most `limit` bytes from `fd` straight onto the end of
// `bytes` (a std::string or a byte vector): no buffer in between, and the
// capacity doubles when it runs short. The part about to be read (up to
// `limit` bytes) is zeroed first, as resizing does, so a caller that knows
// how much is coming passes that, not a large round figure. Returns what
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

// The file's bytes, read to its end.
Expected<std::string> read_whole_file(const std::filesystem::path& path);

// Creates the file, or empties it first, and writes `content` into it.
std::error_code write_whole_file(const std::filesystem::path& path, std::string_view content);

// ".gild-<thread id>.tmp" beside `path`: hidden from globs of the final name,
// never shared by two live threads of any process, and short, so that any
// name the file system takes for `path` leaves room for it.
std::filesystem::path replacement_path(const std::filesystem::path& path);

// Makes the file at `path` hold exactly `content` so that nobody ever sees
// part of it: readers, and whatever is left after an interruption, find the
// old content or the new. The content goes into replacement_path(path),
// created exclusively and without following links (a file left under that
// name is removed and made anew, never written through), is flushed to disk
// and renamed over `path`. On an error the new file is removed and `path` is
// as it was. A replaced regular file keeps its permission bits; a created one
// gets those the umask leaves.
std::error_code replace_whole_file(const std::filesystem::path& path, std::string_view content);

}  // namespace gild::detail

// Kept for one release, for code that used the names at the top of the
// namespace; each says what replaces it.
namespace gild {

[[deprecated("use gild::detail::write_all")]] inline std::error_code write_all(
    int fd, std::string_view bytes) noexcept {
  return detail::write_all(fd, bytes);
}
template <class Bytes>
[[deprecated("use gild::detail::read_append")]] ssize_t read_append(int fd, Bytes& bytes, std::size_t limit) {
  return detail::read_append(fd, bytes, limit);
}
[[deprecated("use gild::detail::read_whole_file")]] inline Expected<std::string> read_whole_file(
    const std::filesystem::path& path) {
  return detail::read_whole_file(path);
}
[[deprecated("use gild::detail::write_whole_file")]] inline std::error_code write_whole_file(
    const std::filesystem::path& path, std::string_view content) {
  return detail::write_whole_file(path, content);
}
[[deprecated("use gild::detail::replacement_path")]] inline std::filesystem::path replacement_path(
    const std::filesystem::path& path) {
  return detail::replacement_path(path);
}
[[deprecated("use gild::detail::replace_whole_file")]] inline std::error_code replace_whole_file(
    const std::filesystem::path& path, std::string_view content) {
  return detail::replace_whole_file(path, content);
}

}  // namespace gild
