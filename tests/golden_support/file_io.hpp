#pragma once
// Whole-file reads and writes whose errors carry the system's error code, so
// that failure messages can give the system's own text.

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "gild/expected.hpp"

namespace golden {

gild::Expected<std::string> read_whole_file(const std::filesystem::path& path);

// Creates the file, or empties it first.
std::error_code write_whole_file(const std::filesystem::path& path, std::string_view content);

}  // namespace golden
