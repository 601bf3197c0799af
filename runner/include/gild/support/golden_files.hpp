#pragma once
// Reading golden files: an exit-code file holds a tool's exit status as
// text, an output file a stream's exact bytes.

#include <cstdint>
#include <filesystem>
#include <vector>

#include "gild/source_location.hpp"

namespace gild::support {

// UTF-8 text, Unicode white space trimmed at both ends, then a signed 32-bit
// decimal. Fails with "Failed to read <path>: ..." or an unexpected error
// naming the parse error.
std::int32_t read_exit_code_file(const std::filesystem::path& path,
                                 gild::SourceLocation where = gild::SourceLocation::current());

// The file's bytes as they are. Fails as read_exit_code_file does.
std::vector<std::uint8_t> read_output_file(const std::filesystem::path& path,
                                           gild::SourceLocation where = gild::SourceLocation::current());

}  // namespace gild::support
