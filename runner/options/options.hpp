#pragma once
// The command line and the runner's environment variables, turned into
// RunSettings, the help text, or a usage error.

#include <string>
#include <vector>

#include "gild/source_location.hpp"
#include "options/environment.hpp"
#include "options/settings.hpp"

namespace gild {

struct CommandLineOutcome {
  enum class Kind {
    Settings,          // `settings` holds the run's settings
    HelpShown,         // `output` holds the help text to print; status 0
    UsageError,        // `message` holds the usage error; status 101
    EnvironmentError,  // a bad environment value: `message`, raised at `where`
  };
  Kind kind = Kind::Settings;
  RunSettings settings;
  std::string message;
  // Text for standard output before anything else: the help text, or the
  // `--logfile` deprecation warning.
  std::string output;
  SourceLocation where;
};

// `args` holds the whole argument list, program name first; `env` is the
// session's environment (environment.hpp).
CommandLineOutcome parse_command_line(const std::vector<std::string>& args, const EnvLookup& env);

}  // namespace gild
