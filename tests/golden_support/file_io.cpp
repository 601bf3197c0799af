/*
 * Reads and writes whole files through descriptors held by UniqueFd, turning a failed system call
 * into an error code taken from errno. Both directions loop, because one call may move only part
 * of the data, and both start again after EINTR.
 */
#include "golden_support/file_io.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "golden_support/unique_fd.hpp"

namespace golden {
namespace {

std::error_code last_error() { return {errno, std::system_category()}; }

// Golden files are small: one read usually takes the whole file.
constexpr std::size_t file_read_size = 16384;

}  // namespace

gild::Expected<std::string> read_whole_file(const std::filesystem::path& path) {
  const UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!file) return last_error();
  std::string content;
  for (;;) {
    const ssize_t count = read_append(file.get(), content, file_read_size);
    if (count == 0) return content;
    // An interrupted read leaves the string at its former length, so asking again loses and
    // repeats nothing.
    if (count < 0 && errno != EINTR) return last_error();
  }
}

std::error_code write_all(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t count = ::write(fd, text.data(), text.size());
    if (count < 0) {
      if (errno == EINTR) continue;
      return last_error();
    }
    // After a short write, say 3 of 10 bytes, the next one starts at the fourth byte.
    text.remove_prefix(static_cast<std::size_t>(count));
  }
  return {};
}

std::error_code write_whole_file(const std::filesystem::path& path, std::string_view content) {
  const UniqueFd file(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  if (!file) return last_error();
  return write_all(file.get(), content);
}

}  // namespace golden
