/*
 * Builds Command values that run the tool directly or through a bash pipeline; nothing is started
 * here. Both take their environment from sandbox_environment, so the TAVIK variable names the same
 * tool that the command runs. For the pipeline, delivery_text assembles one script string, and the
 * quoting helpers keep the echoed text and the tool path each a single shell word.
 */
#include "golden_support/tool.hpp"

#include <algorithm>

#include "golden_support/paths.hpp"

namespace golden {

using gild::support::Command;
using gild::support::EnvVar;
using gild::support::Leftovers;

namespace {

bool is_plain_word_byte(char c) {
  const auto byte = static_cast<unsigned char>(c);
  if (byte >= 0x80) return true;  // bash gives bytes of other scripts no meaning
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("/._-+,:@%").find(c) != std::string_view::npos;
}

std::string single_quoted(std::string_view text) {
  std::string quoted = "'";
  for (const char c : text) {
    if (c == '\'') {
      // Single quotes allow no escape inside them, so the quoting is closed, an escaped quote
      // added and the quoting reopened: it's becomes 'it'\''s'.
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

}  // namespace

std::vector<EnvVar> sandbox_environment(const std::filesystem::path& home,
                                        const std::filesystem::path& tool) {
  const std::string tool_text = slash_text(tool);
  return {
      {"HOME", home.native()}, {"USERPROFILE", home.native()}, {"QEV_HOME", (home / ".qev").native()},
      {"TAVIK", tool_text},    {"LIVE", tool_text + " live"},
  };
}

Command tool_command(const TavikHome& home) {
  const std::filesystem::path tool = tool_path();
  return Command{.program = tool.native(),
                 .search_path = false,
                 .args = {},
                 .env = sandbox_environment(home.path(), tool),
                 .leftovers = Leftovers::ignore};
}

std::string shell_word(std::string_view text) {
  // Empty text must be quoted too, or the word would vanish from the command line.
  if (!text.empty() && std::all_of(text.begin(), text.end(), is_plain_word_byte)) return std::string(text);
  return single_quoted(text);
}

std::string delivery_text(std::string_view tool_slash_text, std::string_view echo_text,
                          std::initializer_list<std::string_view> tool_args) {
  std::string text = "echo " + single_quoted(echo_text) + " | " + shell_word(tool_slash_text);
  for (const std::string_view arg : tool_args) {
    text += ' ';
    // Arguments go in unquoted, so each must already be plain shell text; a space would split it
    // in two.
    text += arg;
  }
  return text;
}

Command delivery_pipeline(const TavikHome& home, std::string_view echo_text,
                          std::initializer_list<std::string_view> tool_args) {
  const std::filesystem::path tool = default_tool_path();
  return Command{.program = "bash",
                 .search_path = true,
                 .args = {"-c", delivery_text(slash_text(tool), echo_text, tool_args)},
                 .env = sandbox_environment(home.path(), tool),
                 .leftovers = Leftovers::ignore};
}

}  // namespace golden
