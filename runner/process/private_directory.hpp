#pragma once
// A directory that the runner makes for one child process and removes with
// everything in it (tree_removal.hpp) when its owner goes, whatever the
// child left there.

#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "gild/expected.hpp"

namespace gild {

class PrivateDirectory {
 public:
  // "<parent>/<prefix>XXXXXX", made by mkdtemp (mode 0700); `parent` made
  // absolute against the working directory when it is not.
  static Expected<PrivateDirectory> make(std::string_view parent, std::string_view prefix);
  // Takes over the removal of a directory another owner released.
  static PrivateDirectory adopt(std::string path) { return PrivateDirectory(std::move(path)); }

  PrivateDirectory(PrivateDirectory&& other) noexcept;
  PrivateDirectory& operator=(PrivateDirectory&&) = delete;
  PrivateDirectory(const PrivateDirectory&) = delete;
  PrivateDirectory& operator=(const PrivateDirectory&) = delete;
  // Removes it, unless remove() or release() came first; errors are dropped.
  ~PrivateDirectory();

  const std::string& path() const noexcept { return path_; }

  // Removes it now; later calls do nothing.
  std::error_code remove();
  // Leaves its removal to someone else.
  void release() noexcept { path_.clear(); }

 private:
  explicit PrivateDirectory(std::string path) : path_(std::move(path)) {}
  std::string path_;  // empty once removed or released
};

}  // namespace gild
