/*
 * Makes a uniquely named directory and ties its deletion to a single owner, whose stored path
 * doubles as the ownership mark: once it is empty, remove() and the destructor leave the disk
 * alone.
 */
#include "process/private_directory.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <utility>

#include "process/tree_removal.hpp"

namespace gild {
namespace {

std::error_code last_directory_error() { return {errno, std::system_category()}; }

}  // namespace

Expected<PrivateDirectory> PrivateDirectory::make(std::string_view parent, std::string_view prefix) {
  std::string path;
  if (!parent.starts_with('/')) {
    // A case may change the working directory; the path must not change with it.
    std::string here(4096, '\0');
    if (::getcwd(here.data(), here.size()) == nullptr) return last_directory_error();
    // Cuts the 4096-byte buffer at getcwd's terminator; otherwise the parent would be appended
    // behind a run of NULs.
    here.resize(std::char_traits<char>::length(here.c_str()));
    path = std::move(here);
    path += '/';
  }
  path += parent;
  if (!path.ends_with('/')) path += '/';
  path += prefix;
  path += "XXXXXX";
  if (::mkdtemp(path.data()) == nullptr) return last_directory_error();
  return PrivateDirectory(std::move(path));
}

PrivateDirectory::PrivateDirectory(PrivateDirectory&& other) noexcept
    : path_(std::exchange(other.path_, {})) {}

PrivateDirectory::~PrivateDirectory() { (void)remove(); }

std::error_code PrivateDirectory::remove() {
  if (path_.empty()) return {};
  const std::error_code error = remove_tree(path_);
  // Cleared even when the removal failed, so the destructor does not try a second time.
  path_.clear();
  return error;
}

}  // namespace gild
