#pragma once
// The throw-away home each case runs tavik in: a sandbox home whose
// .claude/settings.json names the tool.

#include <filesystem>
#include <string>
#include <string_view>

#include "gild/source_location.hpp"
#include "gild/support/sandbox.hpp"

namespace golden {

// The content of .claude/settings.json naming `tool_slash_text`. The text is
// JSON-escaped, so that every path gives valid JSON; ordinary paths stay as
// they are.
std::string settings_text(std::string_view tool_slash_text);

// A gild::support::SandboxHome holding .claude/settings.json for the default
// tool path. Creation errors name the path that could not be made; the home
// goes when its settings cannot be written.
class TavikHome {
 public:
  explicit TavikHome(gild::SourceLocation where = gild::SourceLocation::current());

  const std::filesystem::path& path() const noexcept { return home_.path(); }

 private:
  gild::support::SandboxHome home_;
};

}  // namespace golden
