// The public entry: the process's arguments, however they arrive, go to the
// session with the suite's options, and its exit status comes back. What the
// table is, and what is checked of it, the session decides (session.hpp).

#include <string>
#include <string_view>
#include <vector>

#include "gild/gild.hpp"
#include "process/process_arguments.hpp"
#include "session/session.hpp"

namespace gild {

int run_main(int argc, const char* const* argv) { return run_session(arguments_from(argc, argv), {}); }

int run_main(int argc, const char* const* argv, const RunOptions& options) {
  return run_session(arguments_from(argc, argv), options);
}

int run_main_from_cmdline(const RunOptions& options) {
  const bool defaults = !options.table && options.isolation == Isolation::Thread;
  return run_session(
      kernel_arguments(defaults ? "gild::run_main(argc, argv)" : "gild::run_main(argc, argv, options)"),
      options);
}

// The replaced forms, each as it behaved: a table given is the table, even
// an empty one, and an error line names the call as it was then.

int run_main(std::span<const TestEntry> entries, int argc, const char* const* argv) {
  return run_session(arguments_from(argc, argv), RunOptions{.table = entries});
}

int run_main(std::span<const TestEntry> entries) {
  return run_session(kernel_arguments("gild::run_main(tests, argc, argv)"), RunOptions{.table = entries});
}

int run_main(std::span<const TestEntry> entries, const std::vector<std::string>& args) {
  return run_session(args, RunOptions{.table = entries});
}

int run_main(std::span<const TestEntry> entries, int argc, const char* const* argv,
             const RunOptions& options) {
  RunOptions with_table = options;
  with_table.table = entries;
  return run_session(arguments_from(argc, argv), with_table);
}

int run_main() { return run_session(kernel_arguments("gild::run_main(argc, argv)"), {}); }

}  // namespace gild
