#pragma once
// The two ways a case starts the tool: directly, or behind `echo` in bash.
// Either way the case waits for the tool it starts, not for what the tool
// leaves running, and does nothing about that (Leftovers::ignore).

#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "gild/support/process.hpp"
#include "golden_support/tavik_home.hpp"

namespace golden {

// HOME, USERPROFILE, QEV_HOME, TAVIK and LIVE, in that order.
std::vector<gild::support::EnvVar> sandbox_environment(const std::filesystem::path& home,
                                                       const std::filesystem::path& tool);

// tool_path() with the sandbox environment and no arguments yet.
gild::support::Command tool_command(const TavikHome& home);

// The text unchanged when the shell reads it as one plain word, otherwise in
// single quotes (a quote inside becomes '\'').
std::string shell_word(std::string_view text);

// "echo '<echo_text>' | <tool> <args joined by spaces>"
std::string delivery_text(std::string_view tool_slash_text, std::string_view echo_text,
                          std::initializer_list<std::string_view> tool_args);

// `bash -c` running delivery_text for the default tool path, whatever
// TAVIK_BINARY says.
gild::support::Command delivery_pipeline(const TavikHome& home, std::string_view echo_text,
                                         std::initializer_list<std::string_view> tool_args);

}  // namespace golden
