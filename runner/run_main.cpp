#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "case_run.hpp"
#include "engine_variables.hpp"
#include "execution.hpp"
#include "fd_write.hpp"
#include "failure_report.hpp"
#include "gild/gild.hpp"
#include "gild/text.hpp"
#include "options.hpp"
#include "result_files.hpp"

namespace gild {
namespace {

constexpr int status_success = 0;
constexpr int status_failure = 101;

void write_error_line(std::string_view text) {
  std::cerr.flush();
  // Best effort: what fails here has no other place to be reported.
  (void)write_all(STDERR_FILENO, std::string("error: ").append(text).append("\n"));
}

// The argument list as the kernel holds it: NUL-terminated, program name first.
std::vector<std::string> process_arguments() {
  std::vector<std::string> args;
  const int fd = ::open("/proc/self/cmdline", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return args;
  std::string bytes;
  char chunk[4096];
  for (;;) {
    const ssize_t got = ::read(fd, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    bytes.append(chunk, static_cast<std::size_t>(got));
  }
  ::close(fd);
  std::size_t start = 0;
  while (start < bytes.size()) {
    const std::size_t end = bytes.find('\0', start);
    if (end == std::string::npos) {
      args.push_back(bytes.substr(start));
      break;
    }
    args.push_back(bytes.substr(start, end - start));
    start = end + 1;
  }
  return args;
}

// Abandoned workers may still run: end without static destructors, which
// could pull state from under them, once everything written is out.
[[noreturn]] void end_process_now(int status) {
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
  RunConsoleEnd end = run_console(settings, entries);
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

int run_main(std::span<const TestEntry> entries) { return run_main(entries, process_arguments()); }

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
      std::cout.flush();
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
  std::cout.flush();
  (void)write_all(STDOUT_FILENO, outcome.output);
  return run(settings, entries);
}

}  // namespace gild
