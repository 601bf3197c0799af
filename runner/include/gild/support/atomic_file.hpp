#pragma once
// Replacing a whole file so that nobody ever sees part of it: readers, and
// whatever is left after an interruption, find the old content or the new.

#include <filesystem>
#include <string_view>

#include "gild/expected.hpp"

namespace gild::support {

enum class FileUpdate {
  Unchanged,  // the file already held the content and was not touched
  Written,    // the file was created or replaced
};

// Makes the file at `path` hold exactly `content`. A file that already does
// keeps its inode and times; otherwise the content goes into a new file
// beside it (create_replacement, replacement_file.hpp), is flushed to disk and
// renamed over it, as gild::replace_whole_file does. A replaced regular file
// keeps its permission bits; a created one gets those the umask leaves. On an
// error the new file is removed and `path` is as it was.
gild::Expected<FileUpdate> update_file(const std::filesystem::path& path, std::string_view content);

}  // namespace gild::support
