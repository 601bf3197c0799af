#include "gild/support/remove_tree.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "gild/eintr.hpp"
#include "gild/error.hpp"
#include "gild/unique_fd.hpp"

namespace gild::support {
namespace {

// What getdents64 reads at once; the walk's one buffer, on the heap, since a
// home is removed on its case's thread, whose stack may be small.
constexpr std::size_t listing_buffer_size = 16384;

struct Identity {
  dev_t device = 0;
  ino_t inode = 0;
  bool operator==(const Identity&) const = default;
};

// None (all zero) when fstat fails, which no directory matches.
Identity identity_of(int fd) {
  struct stat status {};
  if (::fstat(fd, &status) != 0) return {};
  return {status.st_dev, status.st_ino};
}

// A link or a file in the directory's place: the open fails and nothing is
// followed.
gild::detail::UniqueFd open_directory(int at, const char* name) {
  return gild::detail::UniqueFd(gild::detail::retry_on_eintr(
      [&] { return ::openat(at, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC); }));
}

bool is_not_a_directory(int error) noexcept { return error == ENOTDIR || error == ELOOP; }

// As is_out_of_descriptors (closed_descriptors.hpp) says, on the bare number:
// UndefinedBehaviorSanitizer's check of the error category's virtual call
// itself needs a descriptor, which is just what is missing here.
bool is_out_of_descriptor_numbers(int error) noexcept { return error == EMFILE || error == ENFILE; }

struct Entry {
  std::string name;
  unsigned char type;  // a DT_ value
};

// A directory of the tree: where it stands from the root, for opening it again
// by path; the device and inode it had when the walk opened it, which that
// open must find again; and its subdirectories not yet removed.
struct Level {
  std::string path;
  std::string name;  // in its parent
  Identity identity;
  std::vector<std::string> subdirectories;
};

// Every entry is removed by unlinkat relative to a descriptor of the
// directory that holds it, and every directory is entered by openat with
// O_NOFOLLOW relative to its parent's: a process still at work in the tree
// that swaps a directory for a link between the listing and the descent makes
// the open fail (the link then goes as a link), never leads the walk out of
// the tree. Only the walk's own descriptor is held between steps, the
// parent's just while its child is opened. Going back up, the parent is
// opened again through the child's "..", or else by its path (with no
// descriptor to spare for a second one, the way down goes by path too); a
// directory reached so must be the one the walk saw there, by device and
// inode, or the walk touches nothing in it.
class Walk {
 public:
  explicit Walk(bool make_writable) : make_writable_(make_writable), buffer_(listing_buffer_size) {}

  std::error_code remove(const std::string& root) {
    struct stat status {};
    if (::fstatat(AT_FDCWD, root.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
      note(errno);
      return first_error_;
    }
    if (S_ISDIR(status.st_mode)) {
      if (make_writable_) make_writable(AT_FDCWD, root.c_str());
      gild::detail::UniqueFd fd = open_directory(AT_FDCWD, root.c_str());
      if (fd) {
        levels_.push_back({root, root, identity_of(fd.get()), {}});
        fd_ = std::move(fd);
        empty(levels_.back());
        walk_down();
      } else if (!is_not_a_directory(errno)) {
        note(errno);
      }
    }
    fd_.reset();
    remove_entry(AT_FDCWD, root.c_str());
    return first_error_;
  }

 private:
  // Vanished entries are gone already, which is what the walk wants.
  void note(int error) {
    if (error != 0 && error != ENOENT && !first_error_) first_error_ = gild::system_error_code(error);
  }

  // Not the owner: the removals below say whether that mattered.
  static void make_writable(int at, const char* name) {
    static_cast<void>(::fchmodat(at, name, S_IRWXU, AT_SYMLINK_NOFOLLOW));
  }

  // Whatever stands under `name` now, never followed: an emptied directory,
  // or the link or file that took its place.
  void remove_entry(int at, const char* name) {
    if (::unlinkat(at, name, AT_REMOVEDIR) == 0) return;
    if (errno == ENOTDIR && ::unlinkat(at, name, 0) == 0) return;
    note(errno);
  }

  void walk_down() {
    while (!levels_.empty()) {
      Level& level = levels_.back();
      if (level.subdirectories.empty()) {
        finish_level();
      } else if (!fd_ && !reopen(level)) {
        level.subdirectories.clear();  // it has moved: not the walk's any more
      } else {
        std::string name = std::move(level.subdirectories.back());
        level.subdirectories.pop_back();
        descend(std::move(name));
      }
    }
  }

  // Removes the emptied top directory from its parent; the root is removed by
  // path once the walk is over. The parent is found through "..", which
  // works at any depth, when the directory is still where the walk found it.
  void finish_level() {
    const std::string name = std::move(levels_.back().name);
    levels_.pop_back();
    gild::detail::UniqueFd child = std::move(fd_);
    if (levels_.empty()) return;
    if (reopen(levels_.back(), std::move(child))) {
      remove_entry(fd_.get(), name.c_str());
    } else {
      levels_.back().subdirectories.clear();
    }
  }

  void descend(std::string name) {
    std::string path = levels_.back().path + "/" + name;
    gild::detail::UniqueFd child = open_directory(fd_.get(), name.c_str());
    int error = child ? 0 : errno;
    if (is_out_of_descriptor_numbers(error)) {
      // One descriptor is all there is: by path, then, checked against what
      // the parent holds under the name.
      struct stat status {};
      if (::fstatat(fd_.get(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
        note(errno);
        return;
      }
      fd_.reset();
      child = open_directory(AT_FDCWD, path.c_str());
      error = child ? 0 : errno;
      if (child && identity_of(child.get()) != Identity{status.st_dev, status.st_ino}) return;
    }
    if (error != 0) {
      if (!is_not_a_directory(error)) {
        note(error);  // unreadable, say: the second walk makes it readable
      } else if (fd_ || reopen(levels_.back())) {
        remove_entry(fd_.get(), name.c_str());
      }
      return;
    }
    const Identity identity = identity_of(child.get());
    levels_.push_back({std::move(path), std::move(name), identity, {}});
    fd_ = std::move(child);  // the parent's goes
    empty(levels_.back());
  }

  // The level's directory again, through `child`'s ".." or else by its path
  // (`child` closed first, for want of a descriptor perhaps), if it is still
  // the one the walk opened.
  bool reopen(const Level& level, gild::detail::UniqueFd child = {}) {
    if (child) {
      gild::detail::UniqueFd parent = open_directory(child.get(), "..");
      if (parent && identity_of(parent.get()) == level.identity) {
        fd_ = std::move(parent);
        return true;
      }
      child.reset();
    }
    gild::detail::UniqueFd fd = open_directory(AT_FDCWD, level.path.c_str());
    if (!fd) {
      if (!is_not_a_directory(errno)) note(errno);
      return false;
    }
    if (identity_of(fd.get()) != level.identity) return false;
    fd_ = std::move(fd);
    return true;
  }

  // Lists the directory whole, then removes what is not a directory and notes
  // the subdirectories (made writable first on the second walk).
  void empty(Level& level) {
    list(entries_);
    for (Entry& entry : entries_) {
      if (entry.type == DT_UNKNOWN) entry.type = type_of(entry.name);
      if (entry.type == DT_DIR) {
        if (make_writable_) make_writable(fd_.get(), entry.name.c_str());
        level.subdirectories.push_back(std::move(entry.name));
      } else if (::unlinkat(fd_.get(), entry.name.c_str(), 0) != 0) {
        // A directory that took the entry's place since the listing.
        if (errno == EISDIR) {
          level.subdirectories.push_back(std::move(entry.name));
        } else {
          note(errno);
        }
      }
    }
  }

  // The entries of the walk's directory without "." and "..".
  void list(std::vector<Entry>& entries) {
    entries.clear();
    for (;;) {
      const ssize_t count = gild::detail::retry_on_eintr(
          [&] { return ::getdents64(fd_.get(), buffer_.data(), buffer_.size()); });
      if (count <= 0) {
        if (count < 0) note(errno);
        return;
      }
      for (std::size_t offset = 0; offset < static_cast<std::size_t>(count);) {
        const char* record = buffer_.data() + offset;
        unsigned short length = 0;
        unsigned char type = DT_UNKNOWN;
        std::memcpy(&length, record + offsetof(dirent64, d_reclen), sizeof length);
        std::memcpy(&type, record + offsetof(dirent64, d_type), sizeof type);
        const std::string_view name(record + offsetof(dirent64, d_name));
        if (name != "." && name != "..") entries.push_back({std::string(name), type});
        offset += length;
      }
    }
  }

  unsigned char type_of(const std::string& name) const {
    struct stat status {};
    if (::fstatat(fd_.get(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) return DT_UNKNOWN;
    return S_ISDIR(status.st_mode) ? DT_DIR : DT_REG;
  }

  bool make_writable_;
  std::error_code first_error_;
  std::vector<char> buffer_;
  std::vector<Entry> entries_;
  std::vector<Level> levels_;
  gild::detail::UniqueFd fd_;  // of levels_.back(), while held
};

}  // namespace

std::error_code remove_tree(const std::filesystem::path& root) {
  // An error from the first pass is dropped, since the second pass retries what is left with owner
  // permissions added, and its result is the one that counts.
  if (!Walk(false).remove(root.native())) return {};
  return Walk(true).remove(root.native());
}

}  // namespace gild::support
