#include "gild/file_io.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <string>
#include <utility>

#include "gild/eintr.hpp"
#include "gild/error.hpp"
#include "gild/unique_fd.hpp"

namespace gild::detail {
namespace {

// A read's size once the file has outgrown what stat said (/proc, a pipe).
constexpr std::size_t file_read_size = 16384;

UniqueFd open_file(const std::filesystem::path& path, int flags) {
  return UniqueFd(retry_on_eintr([&] { return ::open(path.c_str(), flags | O_CLOEXEC, 0644); }));
}

Expected<UniqueFd> create_replacement(const std::filesystem::path& path) {
  const auto create = [&] {
    return UniqueFd(retry_on_eintr(
        [&] { return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666); }));
  };
  UniqueFd file = create();
  if (!file && errno == EEXIST && ::unlink(path.c_str()) == 0) file = create();
  if (!file) return last_system_error();
  return file;
}

std::error_code fill_and_rename(UniqueFd file, const std::filesystem::path& from,
                                const std::filesystem::path& to, std::string_view content) {
  struct stat existing {};
  if (::stat(to.c_str(), &existing) == 0 && S_ISREG(existing.st_mode) &&
      ::fchmod(file.get(), existing.st_mode & 07777) != 0) {
    return last_system_error();
  }
  if (const std::error_code error = write_all(file.get(), content)) return error;
  // Without this a crash soon after the rename could leave the new name on
  // an empty file.
  if (::fsync(file.get()) != 0) return last_system_error();
  if (const std::error_code error = file.close()) return error;
  if (::rename(from.c_str(), to.c_str()) != 0) return last_system_error();
  return {};
}

}  // namespace

std::error_code write_all(int fd, std::string_view bytes) noexcept {
  while (!bytes.empty()) {
    const ssize_t written = retry_on_eintr([&] { return ::write(fd, bytes.data(), bytes.size()); });
    if (written < 0) return last_system_error();
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return {};
}

Expected<std::string> read_whole_file(const std::filesystem::path& path) {
  const UniqueFd file = open_file(path, O_RDONLY);
  if (!file) return last_system_error();
  // Room for the file as stat gives its size and one byte more: the first
  // read takes it all and the second sees the end without growing the
  // string. A file stat calls empty (an empty one, or one of /proc's) is
  // tried in the string's own room first, so an empty file costs nothing.
  struct stat status {};
  std::string content;
  if (::fstat(file.get(), &status) == 0 && S_ISREG(status.st_mode)) {
    content.reserve(static_cast<std::size_t>(status.st_size) + 1);
  }
  for (;;) {
    const std::size_t room = content.capacity() - content.size();
    const ssize_t count =
        retry_on_eintr([&] { return read_append(file.get(), content, room > 0 ? room : file_read_size); });
    if (count == 0) return content;
    if (count < 0) return last_system_error();
  }
}

std::error_code write_whole_file(const std::filesystem::path& path, std::string_view content) {
  const UniqueFd file = open_file(path, O_WRONLY | O_CREAT | O_TRUNC);
  if (!file) return last_system_error();
  return write_all(file.get(), content);
}

std::filesystem::path replacement_path(const std::filesystem::path& path) {
  return path.parent_path() / (".gild-" + std::to_string(::gettid()) + ".tmp");
}

std::error_code replace_whole_file(const std::filesystem::path& path, std::string_view content) {
  const std::filesystem::path replacement = replacement_path(path);
  Expected<UniqueFd> file = create_replacement(replacement);
  if (!file) return file.error();  // not ours: whatever is there stays
  const std::error_code error = fill_and_rename(std::move(*file), replacement, path, content);
  if (error) ::unlink(replacement.c_str());
  return error;
}

}  // namespace gild::detail
