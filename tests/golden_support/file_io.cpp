#include "golden_support/file_io.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "golden_support/unique_fd.hpp"

namespace golden {
namespace {

std::error_code last_error() { return {errno, std::system_category()}; }

}  // namespace

gild::Expected<std::string> read_whole_file(const std::filesystem::path& path) {
  const UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!file) return last_error();
  std::string content;
  char buffer[16384];
  for (;;) {
    const ssize_t count = ::read(file.get(), buffer, sizeof buffer);
    if (count == 0) return content;
    if (count < 0) {
      if (errno == EINTR) continue;
      return last_error();
    }
    content.append(buffer, static_cast<std::size_t>(count));
  }
}

std::error_code write_whole_file(const std::filesystem::path& path, std::string_view content) {
  const UniqueFd file(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
  if (!file) return last_error();
  while (!content.empty()) {
    const ssize_t count = ::write(file.get(), content.data(), content.size());
    if (count < 0) {
      if (errno == EINTR) continue;
      return last_error();
    }
    content.remove_prefix(static_cast<std::size_t>(count));
  }
  return {};
}

}  // namespace golden
