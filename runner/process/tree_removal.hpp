#pragma once
// Removing a directory and everything in it, for the directories the runner
// makes for its cases' processes (the support tier has its own; the runner
// does not depend on it). The walk goes through descriptors (openat,
// unlinkat) and never follows a symbolic link: one in the tree is removed,
// not what it points to. Directories a case made read-only or unreadable are
// made the owner's again on the way down. One descriptor is open per level.

#include <string>
#include <system_error>

namespace gild {

// Removes `path` and everything below it. Returns the first error met, and
// goes on past it; a `path` that does not exist is no error.
std::error_code remove_tree(const std::string& path);

}  // namespace gild
