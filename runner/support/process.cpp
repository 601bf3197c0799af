/*
 * Runs a tool to its end and captures its exit code and both output streams. A failure to start,
 * drain or wait is reported at the caller's `where`.
 */
#include "gild/support/process.hpp"

#include <string>
#include <utility>

#include "gild/checks.hpp"
#include "gild/error.hpp"
#include "gild/support/child_process.hpp"
#include "gild/support/pipe_drain.hpp"
#include "gild/support/tool_leftovers.hpp"
#include "gild/text.hpp"

namespace gild::support {

Command with_args(Command command, std::initializer_list<std::string_view> args) {
  for (const std::string_view arg : args) command.args.emplace_back(arg);
  return command;
}

ToolOutput run_captured(const Command& command, std::string_view start_message, gild::SourceLocation where) {
  auto child = spawn_child(command);
  if (!child) gild::fail(std::string(start_message) + ": " + gild::describe_error(child.error()), where);
  ToolOutput output;
  // Drained before the wait: a tool that fills a pipe blocks until someone reads it, and would
  // never end.
  gild::check_ok(drain_pipes({child->stdout_fd(), child->stderr_fd(), child->exit_fd()}, output.stdout_bytes,
                             output.stderr_bytes),
                 where);
  EndedChild ended = gild::unwrap(child->wait_unreaped(), where);
  output.exit_code = ended.status();
  // Comes last because it gives `ended` away, after its status has been read.
  keep_until_case_end(std::move(ended), command.leftovers);
  return output;
}

std::string stderr_text(const ToolOutput& output) {
  const auto& bytes = output.stderr_bytes;
  // Makes the bytes printable as text; the captured ones stay unchanged.
  return gild::detail::utf8_lossy(
      std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace gild::support
