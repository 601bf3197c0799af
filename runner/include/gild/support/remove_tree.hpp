#pragma once
// Recursive removal that works where std::filesystem::remove_all gives up:
// with read-only directories in the tree, and with almost no file
// descriptors left in the process.

#include <filesystem>
#include <system_error>

namespace gild::support {

// Removes `root` and everything below it; symbolic links are removed, never
// followed, a root that is one too. Each entry goes by unlinkat relative to a
// descriptor of the directory that holds it, and each directory is entered by
// openat with O_NOFOLLOW relative to its parent's, so that a process still at
// work in the tree, swapping a directory for a link to somewhere else between
// the listing and the descent, cannot lead the removal out of the tree. At
// most two descriptors are open at once and one is enough: without a second,
// a directory is opened by its path and must be the one its parent listed
// (device and inode), or nothing in it is touched. When something stays,
// every directory in the tree is made writable (and readable) by its owner
// and the walk runs once more. Returns the first error of the last walk; a
// root that does not exist (any more) is no error.
std::error_code remove_tree(const std::filesystem::path& root);

}  // namespace gild::support
