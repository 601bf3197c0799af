/*
 * Deletes a directory tree depth first: a directory is opened relative to its parent's descriptor,
 * its entries are listed, files are unlinked, subdirectories are emptied by recursion and then
 * removed by their parent. A failure does not stop the walk below the root; the first one is
 * carried by reference through the calls and becomes the result. An entry that has vanished by the
 * time it is to be removed counts as removed.
 */
#include "process/tree_removal.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <vector>

#include "gild/eintr.hpp"
#include "gild/unique_fd.hpp"

namespace gild {
namespace {

// Deeper trees are not a case's temporary files: what lies below stays.
constexpr int max_depth = 256;

std::error_code last_removal_error() { return {errno, std::system_category()}; }

struct TreeDirectoryCloser {
  void operator()(DIR* directory) const noexcept { ::closedir(directory); }
};

struct Entry {
  std::string name;
  bool directory = false;
};

// The entries of the open directory `fd`, read whole before anything in it
// goes, so that removing never disturbs the reading.
std::vector<Entry> entries_of(int fd, std::error_code& first_error) {
  std::vector<Entry> entries;
  // closedir() will close the descriptor the stream was given, and the caller still needs `fd` for
  // its unlinkat() calls, so the stream gets a duplicate. The two share one read position, hence
  // the rewind below.
  const int own = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (own < 0) {
    if (!first_error) first_error = last_removal_error();
    return entries;
  }
  const std::unique_ptr<DIR, TreeDirectoryCloser> directory(::fdopendir(own));
  if (!directory) {
    if (!first_error) first_error = last_removal_error();
    ::close(own);
    return entries;
  }
  ::rewinddir(directory.get());
  while (const dirent* entry = ::readdir(directory.get())) {
    const std::string_view name = entry->d_name;
    if (name == "." || name == "..") continue;
    bool is_directory = entry->d_type == DT_DIR;
    // Some file systems leave the type out of the listing. The link itself is examined, so a
    // symbolic link to a directory counts as a file and is unlinked.
    if (entry->d_type == DT_UNKNOWN) {
      struct stat status {};
      is_directory =
          ::fstatat(fd, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(status.st_mode);
    }
    entries.push_back({std::string(name), is_directory});
  }
  return entries;
}

void note(std::error_code& first_error, std::error_code error) {
  if (error && !first_error) first_error = error;
}

detail::UniqueFd open_directory(int parent, const char* name) {
  return detail::UniqueFd(detail::retry_on_eintr(
      [&] { return ::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC); }));
}

// Empties the directory open as `fd`, which is made the owner's to change.
void empty_directory(int fd, int depth, std::error_code& first_error) {
  struct stat status {};
  if (::fstat(fd, &status) == 0 && (status.st_mode & S_IRWXU) != S_IRWXU) {
    (void)::fchmod(fd, status.st_mode | S_IRWXU);
  }
  for (const Entry& entry : entries_of(fd, first_error)) {
    const char* name = entry.name.c_str();
    if (!entry.directory) {
      if (::unlinkat(fd, name, 0) != 0 && errno != ENOENT) note(first_error, last_removal_error());
      continue;
    }
    // The root is depth 0, so a directory found inside one at depth 256 is left unopened. Its
    // parents then fail to go as not empty, but the error noted here came first and is the one
    // returned.
    if (depth >= max_depth) {
      note(first_error, std::make_error_code(std::errc::filename_too_long));
      continue;
    }
    detail::UniqueFd inner = open_directory(fd, name);
    if (!inner && errno == EACCES) {
      // Unreadable even for its owner: made readable to be walked.
      (void)::fchmodat(fd, name, S_IRWXU, AT_SYMLINK_NOFOLLOW);
      inner = open_directory(fd, name);
    }
    if (!inner) {
      if (errno != ENOENT) note(first_error, last_removal_error());
      continue;
    }
    empty_directory(inner.get(), depth + 1, first_error);
    inner.reset();
    if (::unlinkat(fd, name, AT_REMOVEDIR) != 0 && errno != ENOENT) note(first_error, last_removal_error());
  }
}

}  // namespace

std::error_code remove_tree(const std::string& path) {
  // The common case: empty already.
  if (::rmdir(path.c_str()) == 0 || errno == ENOENT) return {};
  std::error_code first_error;
  {
    const detail::UniqueFd root = open_directory(AT_FDCWD, path.c_str());
    // A `path` that is a file or a symbolic link fails to open here and is returned as an error,
    // with nothing removed.
    if (!root) return errno == ENOENT ? std::error_code() : last_removal_error();
    empty_directory(root.get(), 0, first_error);
  }
  if (::rmdir(path.c_str()) != 0 && errno != ENOENT) note(first_error, last_removal_error());
  return first_error;
}

}  // namespace gild
