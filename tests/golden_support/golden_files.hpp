#pragma once
// The recorded expectations under tests/golden/tavik: "<name>.exitcode" holds
// the tool's exit status as text, "<name>.stdout" its exact standard output.

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

#include "gild/source_location.hpp"

namespace golden {

// <root>/tests/golden/tavik
std::filesystem::path golden_dir();

std::int32_t golden_exit_code(std::string_view golden_name,
                              gild::SourceLocation where = gild::SourceLocation::current());
std::vector<std::uint8_t> golden_stdout(std::string_view golden_name,
                                        gild::SourceLocation where = gild::SourceLocation::current());

// The same for a file anywhere: UTF-8 text, Unicode white space trimmed at both
// ends, then a signed 32-bit decimal. Fails with "Failed to read <path>: ..."
// or an unexpected error naming the parse error.
std::int32_t read_exit_code_file(const std::filesystem::path& path,
                                 gild::SourceLocation where = gild::SourceLocation::current());
std::vector<std::uint8_t> read_output_file(const std::filesystem::path& path,
                                           gild::SourceLocation where = gild::SourceLocation::current());

}  // namespace golden
