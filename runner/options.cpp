// Placeholder until the command-line parser lands: default settings.
#include "options.hpp"

#include <cstdlib>

namespace gild {

std::optional<std::string> process_environment(std::string_view name) {
  const char* value = std::getenv(std::string(name).c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

CommandLineOutcome parse_command_line(const std::vector<std::string>&, const EnvLookup&) { return {}; }

}  // namespace gild
