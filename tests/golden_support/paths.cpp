/*
 * Locates the project root and the tool, with an environment override for the tool, and gives
 * paths a forward-slash text form.
 */
#include "golden_support/paths.hpp"

#include <algorithm>
#include <cstdlib>

#include "gild/text.hpp"
#include "golden_support/runfiles_root.hpp"

namespace golden {

// Bazel builds define the workspace name instead of a fixed root.
std::filesystem::path project_root() {
#ifdef TAVIK_RUNFILES_WORKSPACE
  return runfiles_project_root(TAVIK_RUNFILES_WORKSPACE);
#else
  return std::filesystem::path(TAVIK_PROJECT_ROOT);
#endif
}

std::filesystem::path default_tool_path() {
  // The last part has no extension to replace, so one is added: tavik becomes tavik.exe.
  return (project_root() / "target" / "debug" / "tavik").replace_extension("exe");
}

std::filesystem::path tool_path() {
  const char* value = std::getenv("TAVIK_BINARY");
  if (value != nullptr && gild::detail::is_valid_utf8(value)) return std::filesystem::path(value);
  return default_tool_path();
}

std::string slash_text(const std::filesystem::path& path) {
  std::string text = gild::detail::utf8_lossy(path.native());
  // Replacing single bytes is enough because UTF-8 never uses the backslash byte inside a longer
  // character.
  std::replace(text.begin(), text.end(), '\\', '/');
  return text;
}

}  // namespace golden
