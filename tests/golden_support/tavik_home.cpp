/*
 * Builds the settings JSON around the tool path and writes it while the home is constructed.
 */
#include "golden_support/tavik_home.hpp"

#include "gild/json_string.hpp"
#include "golden_support/paths.hpp"

namespace golden {

std::string settings_text(std::string_view tool_slash_text) {
  // Escaped once for both values; LIVE then adds its suffix within the JSON string.
  const std::string path =
      gild::detail::json_escape(tool_slash_text, gild::detail::JsonEscapes::RequiredOnly);
  return R"({"env":{"TAVIK":")" + path + R"(","LIVE":")" + path + R"( live"},"hooks":{}})";
}

TavikHome::TavikHome(gild::SourceLocation where) : home_(where) {
  home_.write_file(".claude/settings.json", settings_text(slash_text(default_tool_path())), where);
}

}  // namespace golden
