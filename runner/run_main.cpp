#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "case_run.hpp"
#include "console_flush.hpp"
#include "engine_variables.hpp"
#include "execution.hpp"
#include "fd_write.hpp"
#include "failure_report.hpp"
#include "gild/gild.hpp"
#include "gild/text.hpp"
#include "options.hpp"
#include "process_arguments.hpp"
#include "result_files.hpp"
#include "run_guard.hpp"

namespace gild {
namespace {

constexpr int status_success = 0;
constexpr int status_failure = 101;

void write_error_line(std::string_view text) {
  flush_standard_streams();
  // Best effort: what fails here has no other place to be reported.
  (void)write_all(STDERR_FILENO, std::string("error: ").append(text).append("\n"));
}

// Abandoned workers may still run: run their clean-ups, then end without
// static destructors, which could pull state from under them, once
// everything written is out.
[[noreturn]] void end_process_now(int status) {
  run_cleanups();
  remove_premature_exit_marker();
  std::cout.flush();
  std::cerr.flush();
  std::clog.flush();
  std::fflush(nullptr);
  std::_Exit(status);
}

int run(const RunSettings& settings, std::span<const TestEntry> entries) {
  if (settings.list) {
    if (const std::error_code error = list_console(settings, entries)) {
      write_error_line("io error when listing tests: " + describe_error(error));
      return status_failure;
    }
    return status_success;
  }
  const bool capture = !settings.no_capture;
  if (capture) install_failure_wrapper();
  RunConsoleEnd end = [&] {
    const RunGuard guard;
    return run_console(settings, entries);
  }();
  // Abandoned workers may still print through the capture streams: leave them
  // in place, the process ends without handing the streams back.
  if (capture && end.abandoned == 0) remove_failure_wrapper();

  int status = status_failure;
  if (!end.succeeded) {
    write_error_line("io error when running tests: " + describe_error(end.succeeded.error()));
  } else if (*end.succeeded) {
    status = status_success;
  }
  if (end.abandoned > 0) end_process_now(status);
  return status;
}

}  // namespace

int run_main(std::span<const TestEntry> entries) {
  Expected<std::vector<std::string>> args = read_arguments_file(kernel_arguments_path);
  if (!args) {
    write_error_line(std::string("cannot read the arguments from ") + kernel_arguments_path + ": " +
                     describe_error(args.error()) + "; pass them on: gild::run_main(tests, argc, argv)");
    return status_failure;
  }
  return run_main(entries, args.value());
}

int run_main(std::span<const TestEntry> entries, int argc, const char* const* argv) {
  return run_main(entries, arguments_from(argc, argv));
}

int run_main(std::span<const TestEntry> entries, const std::vector<std::string>& args) {
  // A closed standard output must be an I/O error value, not a death by signal.
  std::signal(SIGPIPE, SIG_IGN);
  const PrematureExitMarker marker;
  if (marker.error()) {
    write_error_line("io error when creating the premature-exit file: " + describe_error(marker.error()));
    return status_failure;
  }

  for (std::size_t i = 0; i < args.size(); ++i) {
    if (!is_valid_utf8(args[i])) {
      write_error_line("argument " + std::to_string(i) + " is not valid UTF-8");
      return status_failure;
    }
  }

  const CommandLineOutcome outcome = parse_command_line(args);
  switch (outcome.kind) {
    case CommandLineOutcome::Kind::HelpShown:
      flush_standard_streams();
      (void)write_all(STDOUT_FILENO, outcome.output);
      return status_success;
    case CommandLineOutcome::Kind::UsageError:
      write_error_line(outcome.message);
      return status_failure;
    case CommandLineOutcome::Kind::EnvironmentError:
      fail_on_main_thread(outcome.message, outcome.where);
    case CommandLineOutcome::Kind::Settings:
      break;
  }
  const RunSettings settings = with_engine_variables(outcome.settings);
  flush_standard_streams();
  (void)write_all(STDOUT_FILENO, outcome.output);
  return run(settings, entries);
}

}  // namespace gild
