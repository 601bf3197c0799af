#pragma once
// Running a program to its end with both output streams captured.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "gild/source_location.hpp"

namespace gild::support {

struct EnvVar {
  std::string name;
  std::string value;
};

// What becomes of the processes that a program leaves running in its process
// group once it has ended (tool_leftovers.hpp): a daemon it started, a
// background job of a script. Those that left the group (setsid) are not
// its business.
enum class Leftovers : unsigned char {
  warn,    // named in one warning line at the end of the case, and left running
  end,     // ended at the end of the case (SIGTERM, then SIGKILL) and named
  ignore,  // neither named nor ended: they are meant to outlive the program
};

struct Command {
  std::string program;
  // Look the program up on PATH as a shell would; otherwise it is a path.
  bool search_path = false;
  std::vector<std::string> args;
  // Set on top of the environment the run started with (gild/start_environment.hpp),
  // replacing variables of the same name.
  std::vector<EnvVar> env;
  // What is done about processes that the program leaves running.
  Leftovers leftovers = Leftovers::warn;
};

// The command with `args` appended.
Command with_args(Command command, std::initializer_list<std::string_view> args);

struct ToolOutput {
  std::int32_t exit_code = 0;  // -1 when the process ended by a signal
  std::vector<std::uint8_t> stdout_bytes;
  std::vector<std::uint8_t> stderr_bytes;
};

// Starts the command with standard input at end of input, reads both output
// streams while it runs and waits for it. Once the program itself has ended,
// its pipes are read for at most pipe_grace_after_exit more, so that a
// background process it left holding them cannot keep the case waiting; what
// it left running in its group is dealt with as `command.leftovers` says, at
// the end of the case (tool_leftovers.hpp). A program that cannot be started
// fails the case with "<start_message>: <error description>" at `where`.
ToolOutput run_captured(const Command& command, std::string_view start_message,
                        gild::SourceLocation where = gild::SourceLocation::current());

// Standard error as UTF-8, invalid sequences shown as U+FFFD.
std::string stderr_text(const ToolOutput& output);

}  // namespace gild::support
