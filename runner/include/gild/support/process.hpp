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

struct Command {
  std::string program;
  // Look the program up on PATH as a shell would; otherwise it is a path.
  bool search_path = false;
  std::vector<std::string> args;
  // Set on top of the environment the run started with (gild/start_environment.hpp),
  // replacing variables of the same name.
  std::vector<EnvVar> env;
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
// background process it left holding them cannot keep the case waiting. A
// program that cannot be started fails the case with "<start_message>:
// <error description>" at `where`.
ToolOutput run_captured(const Command& command, std::string_view start_message,
                        gild::SourceLocation where = gild::SourceLocation::current());

// Standard error as UTF-8, invalid sequences shown as U+FFFD.
std::string stderr_text(const ToolOutput& output);

}  // namespace gild::support
