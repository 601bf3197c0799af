#pragma once
// tavik's golden files under tests/golden/tavik: "<name>.exitcode" holds the
// tool's exit status as text, "<name>.stdout" its exact standard output.
// GOLDEN_TAVIK_RECORD=1 records them (gild/support/golden_mode.hpp).

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

#include "gild/source_location.hpp"
#include "gild/support/process.hpp"

namespace golden {

inline constexpr char record_variable[] = "GOLDEN_TAVIK_RECORD";

// <root>/tests/golden/tavik
std::filesystem::path golden_dir();

// What the golden files hold, whatever the environment asks.
std::int32_t golden_exit_code(std::string_view golden_name,
                              gild::SourceLocation where = gild::SourceLocation::current());
std::vector<std::uint8_t> golden_stdout(std::string_view golden_name,
                                        gild::SourceLocation where = gild::SourceLocation::current());

// gild::support::expected_exit_code and expected_stdout for the project's
// golden directory, the mode GOLDEN_TAVIK_RECORD and CI ask for, recorded
// files named on standard error relative to the project root.
std::int32_t golden_exit_code(const gild::support::ToolOutput& output, std::string_view golden_name,
                              gild::SourceLocation where = gild::SourceLocation::current());
std::vector<std::uint8_t> golden_stdout(const gild::support::ToolOutput& output, std::string_view golden_name,
                                        gild::SourceLocation where = gild::SourceLocation::current());

}  // namespace golden
