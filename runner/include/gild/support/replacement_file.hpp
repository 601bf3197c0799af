#pragma once
// The new file that replaces a golden file, made beside it under a name no
// other writer picks. Writers that share a folder may be threads of one
// process, processes in different PID namespaces (whose thread ids repeat) or
// other hosts on a network file system: nothing local to the writer tells
// them apart, so the name is drawn at random and the file is created
// exclusively, a name that is taken never being opened.

#include <filesystem>
#include <functional>
#include <string>

#include "gild/expected.hpp"
#include "gild/unique_fd.hpp"

namespace gild::support {

// How many names create_replacement draws before it gives up with EEXIST.
inline constexpr int replacement_name_attempts = 32;

// ".gild-", 16 characters of [a-z2-7] from the kernel's random bytes (80
// bits), ".tmp": hidden from globs of the final name, and 26 bytes, so that any
// name the file system takes for the final file leaves room for it.
std::string replacement_name();

struct ReplacementFile {
  std::filesystem::path path;
  gild::detail::UniqueFd fd;  // open for writing
};

// Creates an empty file beside `target` (in its parent directory), with the
// permissions the umask leaves, under the first name from `next_name` that is
// not taken. O_EXCL and O_NOFOLLOW: whatever stands under a taken name --
// another writer's file, one left by an interrupted run, a planted link -- is
// neither opened nor removed. The error is that of the last attempt.
gild::Expected<ReplacementFile> create_replacement(
    const std::filesystem::path& target, const std::function<std::string()>& next_name = replacement_name);

}  // namespace gild::support
