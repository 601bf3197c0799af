#include "gild/support/atomic_file.hpp"

#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <system_error>
#include <utility>

#include "gild/error.hpp"
#include "gild/file_io.hpp"
#include "gild/support/replacement_file.hpp"

namespace gild::support {
namespace {

std::error_code fill_and_rename(ReplacementFile& file, const std::filesystem::path& target,
                                std::string_view content) {
  struct stat existing {};
  if (::stat(target.c_str(), &existing) == 0 && S_ISREG(existing.st_mode) &&
      ::fchmod(file.fd.get(), existing.st_mode & 07777) != 0) {
    return gild::last_system_error();
  }
  if (const std::error_code error = gild::detail::write_all(file.fd.get(), content)) return error;
  // Without this a crash soon after the rename could leave the new name on
  // an empty file.
  if (::fsync(file.fd.get()) != 0) return gild::last_system_error();
  if (const std::error_code error = file.fd.close()) return error;
  if (::rename(file.path.c_str(), target.c_str()) != 0) return gild::last_system_error();
  return {};
}

// As gild::replace_whole_file, but under a name of the replacement's own:
// that one is named after the thread, which two recording processes in
// different PID namespaces share.
std::error_code replace_file(const std::filesystem::path& path, std::string_view content) {
  gild::Expected<ReplacementFile> file = create_replacement(path);
  if (!file) return file.error();
  const std::error_code error = fill_and_rename(*file, path, content);
  if (error) ::unlink(file->path.c_str());
  return error;
}

}  // namespace

gild::Expected<FileUpdate> update_file(const std::filesystem::path& path, std::string_view content) {
  struct stat existing {};
  // Only a regular file is read: opening a FIFO would block.
  if (::stat(path.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)) {
    const auto current = gild::detail::read_whole_file(path);
    if (current && *current == content) return FileUpdate::Unchanged;
  }
  if (const std::error_code error = replace_file(path, content)) return error;
  return FileUpdate::Written;
}

}  // namespace gild::support
