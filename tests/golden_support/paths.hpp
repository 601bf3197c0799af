#pragma once
// Where the suite finds the project and the tool under test.

#include <filesystem>
#include <string>

namespace golden {

// Fixed when the suite is built; under Bazel, the runfiles tree.
std::filesystem::path project_root();

// <root>/target/debug/tavik.exe
std::filesystem::path default_tool_path();

// TAVIK_BINARY when it is set and valid UTF-8 (used unchanged, even when empty
// or relative), the default tool path otherwise. Read on every call.
std::filesystem::path tool_path();

// The path as UTF-8 (invalid bytes shown as U+FFFD) with every backslash
// turned into a forward slash.
std::string slash_text(const std::filesystem::path& path);

}  // namespace golden
