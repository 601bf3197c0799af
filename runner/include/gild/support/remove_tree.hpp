#pragma once
// Recursive removal that works where std::filesystem::remove_all gives up:
// with read-only directories in the tree, and with almost no file
// descriptors left in the process.

#include <filesystem>
#include <system_error>

namespace gild::support {

// Removes `root` and everything below it; symbolic links are removed, never
// followed. At most one descriptor is open at any moment: each directory is
// read whole and closed before anything in it is removed, and the rest goes
// by path. When something stays, every directory in the tree is made
// writable (and readable) by its owner and the walk runs once more. Returns
// the first error of the last walk; a root that does not exist (any more) is
// no error.
std::error_code remove_tree(const std::filesystem::path& root);

}  // namespace gild::support
