// The public entry: the process's arguments, however they arrive, go to the
// session, whose exit status comes back.

#include <unistd.h>

#include <string>
#include <vector>

#include "console_flush.hpp"
#include "gild/error.hpp"
#include "gild/file_io.hpp"
#include "gild/gild.hpp"
#include "process_arguments.hpp"
#include "session.hpp"

namespace gild {

int run_main(std::span<const TestEntry> entries) {
  Expected<std::vector<std::string>> args = read_arguments_file(kernel_arguments_path);
  if (!args) {
    flush_standard_streams();
    // Best effort: what fails here has no other place to be reported.
    (void)write_all(STDERR_FILENO, std::string("error: cannot read the arguments from ") +
                                       kernel_arguments_path + ": " + describe_error(args.error()) +
                                       "; pass them on: gild::run_main(tests, argc, argv)\n");
    return status_failure;
  }
  return run_session(entries, args.value());
}

int run_main(std::span<const TestEntry> entries, int argc, const char* const* argv) {
  return run_session(entries, arguments_from(argc, argv));
}

int run_main(std::span<const TestEntry> entries, const std::vector<std::string>& args) {
  return run_session(entries, args);
}

}  // namespace gild
