/*
 * Reads and writes whole files through raw descriptors and hands failures back as system errors.
 * Both whole-file functions open through open_file, which retries on interruption, and writing
 * then goes through write_all.
 */
#include "gild/file_io.hpp"

#include <fcntl.h>

#include "gild/eintr.hpp"
#include "gild/error.hpp"
#include "gild/unique_fd.hpp"

namespace gild {
namespace {

// Most files read whole are small: one read usually takes all of it.
constexpr std::size_t file_read_size = 16384;

UniqueFd open_file(const std::filesystem::path& path, int flags) {
  return UniqueFd(retry_on_eintr([&] { return ::open(path.c_str(), flags | O_CLOEXEC, 0644); }));
}

}  // namespace

std::error_code write_all(int fd, std::string_view bytes) noexcept {
  while (!bytes.empty()) {
    const ssize_t written = retry_on_eintr([&] { return ::write(fd, bytes.data(), bytes.size()); });
    if (written < 0) return last_system_error();
    // write may take only part of the bytes: if 4 of 10 are written, the next round starts at the
    // fifth.
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return {};
}

Expected<std::string> read_whole_file(const std::filesystem::path& path) {
  const UniqueFd file = open_file(path, O_RDONLY);
  if (!file) return last_system_error();
  std::string content;
  // A short read does not end the loop, only a count of 0, the end of the file, so an empty file
  // gives an empty string.
  for (;;) {
    const ssize_t count = retry_on_eintr([&] { return read_append(file.get(), content, file_read_size); });
    if (count == 0) return content;
    if (count < 0) return last_system_error();
  }
}

std::error_code write_whole_file(const std::filesystem::path& path, std::string_view content) {
  const UniqueFd file = open_file(path, O_WRONLY | O_CREAT | O_TRUNC);
  if (!file) return last_system_error();
  return write_all(file.get(), content);
}

}  // namespace gild
