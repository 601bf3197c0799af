// The public entry: the process's arguments, however they arrive, go to the
// session, whose exit status comes back. Without a table the registered
// cases are the table; with one, the registered cases it leaves out are
// named in a warning first.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gild/error.hpp"
#include "gild/gild.hpp"
#include "options/environment.hpp"
#include "options/isolation_settings.hpp"
#include "process/error_line.hpp"
#include "process/process_arguments.hpp"
#include "session/session.hpp"
#include "suite/registry_checks.hpp"

namespace gild {

namespace {

// The process of one isolated case, which takes its row by its place
// (case_lookup.hpp): the table's checks, and the sorting of registered cases
// into one, are the run's process's. A child with a bad value here is no
// such process, and finds out in the session.
bool runs_one_isolated_case() {
  const Expected<EnvironmentSnapshot, NonUtf8Variable> environment = EnvironmentSnapshot::take_from_process();
  return environment && environment->value(isolated_case_variable).has_value();
}

// The process of one isolated case stays quiet about the table, and does not
// even look: the run's process has warned already. Without registered cases
// there is nothing to warn of, and the environment is not read here.
void warn_of_forgotten_cases_once(std::span<const TestEntry> entries) {
  if (detail::newest_registration() == nullptr || runs_one_isolated_case()) return;
  warn_of_forgotten_cases(entries, [] { return false; });
}

Expected<std::vector<std::string>> kernel_arguments(std::string_view pass_them_on) {
  Expected<std::vector<std::string>> args = read_arguments_file(kernel_arguments_path);
  if (!args) {
    write_error_line(std::string("cannot read the arguments from ") + kernel_arguments_path + ": " +
                     describe_error(args.error()) + "; pass them on: " + std::string(pass_them_on));
  }
  return args;
}

int run_registered(const std::vector<std::string>& args, const RunOptions& options = {}) {
  if (runs_one_isolated_case()) return run_session({}, args, options);
  const std::vector<TestEntry> entries = registered_cases();
  if (const std::optional<int> status = refuse_duplicates(entries)) return *status;
  return run_session(entries, args, options);
}

}  // namespace

int run_main(std::span<const TestEntry> entries) {
  warn_of_forgotten_cases_once(entries);
  Expected<std::vector<std::string>> args = kernel_arguments("gild::run_main(tests, argc, argv)");
  if (!args) return status_failure;
  return run_session(entries, args.value());
}

int run_main(std::span<const TestEntry> entries, int argc, const char* const* argv) {
  warn_of_forgotten_cases_once(entries);
  return run_session(entries, arguments_from(argc, argv));
}

int run_main(std::span<const TestEntry> entries, const std::vector<std::string>& args) {
  warn_of_forgotten_cases_once(entries);
  return run_session(entries, args);
}

int run_main(std::span<const TestEntry> entries, int argc, const char* const* argv,
             const RunOptions& options) {
  warn_of_forgotten_cases_once(entries);
  return run_session(entries, arguments_from(argc, argv), options);
}

int run_main(int argc, const char* const* argv) { return run_registered(arguments_from(argc, argv)); }

int run_main(int argc, const char* const* argv, const RunOptions& options) {
  return run_registered(arguments_from(argc, argv), options);
}

int run_main() {
  Expected<std::vector<std::string>> args = kernel_arguments("gild::run_main(argc, argv)");
  if (!args) return status_failure;
  return run_registered(args.value());
}

}  // namespace gild
