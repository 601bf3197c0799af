#include "gild/support/atomic_file.hpp"

#include <sys/stat.h>

#include <string>
#include <system_error>

#include "gild/file_io.hpp"

namespace gild::support {

gild::Expected<FileUpdate> update_file(const std::filesystem::path& path, std::string_view content) {
  struct stat existing {};
  // Only a regular file is read: opening a FIFO would block.
  if (::stat(path.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)) {
    const auto current = gild::read_whole_file(path);
    if (current && *current == content) return FileUpdate::Unchanged;
  }
  if (const std::error_code error = gild::replace_whole_file(path, content)) return error;
  return FileUpdate::Written;
}

}  // namespace gild::support
