#pragma once
// Replacing a whole file so that nobody ever sees part of it: readers, and
// whatever is left after an interruption, find the old content or the new.

#include <filesystem>
#include <string_view>

#include "gild/expected.hpp"

namespace golden {

enum class FileUpdate {
  unchanged,  // the file already held the content and was not touched
  written,    // the file was created or replaced
};

// Makes the file at `path` hold exactly `content`. A file that already does
// keeps its inode and times. Otherwise the content goes into a new file in the
// same directory, is flushed to disk and renamed over `path`; on an error the
// new file is removed and `path` is as it was. A replaced file keeps its
// permission bits, a created one gets those the umask leaves.
gild::Expected<FileUpdate> update_file(const std::filesystem::path& path, std::string_view content);

}  // namespace golden
