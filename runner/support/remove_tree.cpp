/*
 * Deletes a directory tree with an explicit stack instead of recursion, so depth costs heap memory
 * and not call stack or open descriptors. A directory is visited twice: first to unlink its files
 * and push its subdirectories, then, once those are gone, to be removed itself. Errors do not stop
 * the walk; the first one is kept and returned at the end.
 */
#include "gild/support/remove_tree.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "gild/eintr.hpp"
#include "gild/error.hpp"
#include "gild/unique_fd.hpp"

namespace gild::support {
namespace {

struct Entry {
  std::string name;
  bool is_directory;
};

class Walk {
 public:
  explicit Walk(bool make_writable) : make_writable_(make_writable) {}

  std::error_code remove(const std::string& root) {
    struct Pending {
      std::string path;
      bool emptied;
    };
    std::vector<Pending> pending{{root, false}};
    std::vector<Entry> entries;
    while (!pending.empty()) {
      if (pending.back().emptied) {
        if (::rmdir(pending.back().path.c_str()) != 0) note(errno);
        pending.pop_back();
        continue;
      }
      pending.back().emptied = true;
      // The path is copied because the push_back below may reallocate the stack and invalidate
      // references into it.
      const std::string directory = pending.back().path;
      // Not the owner: the removals below say whether that mattered.
      if (make_writable_) ::fchmodat(AT_FDCWD, directory.c_str(), S_IRWXU, AT_SYMLINK_NOFOLLOW);
      entries.clear();
      list(directory, entries);
      for (const Entry& entry : entries) {
        std::string path = directory + "/" + entry.name;
        if (entry.is_directory) {
          pending.push_back({std::move(path), false});
        } else if (::unlink(path.c_str()) != 0) {
          note(errno);
        }
      }
    }
    return first_error_;
  }

 private:
  // Vanished entries are gone already, which is what the walk wants.
  void note(int error) {
    if (error != 0 && error != ENOENT && !first_error_) first_error_ = gild::system_error_code(error);
  }

  // The directory's entries without "." and "..", read while it is the only
  // descriptor the walk holds.
  void list(const std::string& directory, std::vector<Entry>& entries) {
    // O_NOFOLLOW makes the open fail on a symbolic link, so the walk does not empty a directory
    // outside the tree.
    gild::UniqueFd fd(gild::retry_on_eintr(
        [&] { return ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC); }));
    if (!fd) {
      note(errno);
      return;
    }
    DIR* stream = ::fdopendir(fd.get());
    if (stream == nullptr) {
      note(errno);
      return;
    }
    // Ownership passes on here and not earlier: if fdopendir fails, fd still has to close the
    // descriptor.
    fd.release();  // the stream closes it
    errno = 0;
    while (const dirent* found = ::readdir(stream)) {
      const std::string_view name = found->d_name;
      if (name != "." && name != "..")
        entries.push_back({std::string(name), is_directory(directory, *found)});
      // readdir returns null both at the end and on error, and errno alone tells them apart. The
      // lstat in is_directory may have set it, so it is cleared before the next read.
      errno = 0;
    }
    note(errno);
    ::closedir(stream);
  }

  static bool is_directory(const std::string& directory, const dirent& found) {
    // Some file systems leave the type unknown. lstat then looks at the entry itself, so a link to
    // a directory is unlinked and not entered.
    if (found.d_type != DT_UNKNOWN) return found.d_type == DT_DIR;
    struct stat status {};
    const std::string path = directory + "/" + found.d_name;
    return ::lstat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
  }

  bool make_writable_;
  std::error_code first_error_;
};

}  // namespace

std::error_code remove_tree(const std::filesystem::path& root) {
  // An error from the first pass is dropped, since the second pass retries what is left with owner
  // permissions added, and its result is the one that counts.
  if (!Walk(false).remove(root.native())) return {};
  return Walk(true).remove(root.native());
}

}  // namespace gild::support
