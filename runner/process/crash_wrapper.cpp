#include "process/crash_wrapper.hpp"

#include <execinfo.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <exception>

#include "base/current_exception.hpp"
#include "gild/file_io.hpp"
#include "process/capture.hpp"
#include "process/crash_watch.hpp"
#include "process/failure_report.hpp"
#include "process/park_forever.hpp"
#include "process/process_end.hpp"
#include "process/signal_default.hpp"

namespace gild {
namespace {

constexpr std::array fatal_signals = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

thread_local const CrashScope* t_crash_scope = nullptr;

// Written by install/remove on the main thread while no case runs; read by
// the handlers.
struct WrapperState {
  int installed = 0;
  bool backtraces = false;
  std::terminate_handler previous_terminate = nullptr;
  std::array<struct sigaction, fatal_signals.size()> previous_actions{};
};
WrapperState g_wrapper;

// The header, the message and the backtrace or its hint. Signal-safe
// (backtrace() was warmed up at install).
void write_crash_header(const CrashScope& scope, int err, std::string_view message) noexcept {
  scope.write_header(err);
  detail::write_all(err, message);
  detail::write_all(err, "\n");
  if (g_wrapper.backtraces) {
    std::array<void*, 64> frames{};
    const int count = ::backtrace(frames.data(), static_cast<int>(frames.size()));
    detail::write_all(err, "stack backtrace:\n");
    ::backtrace_symbols_fd(frames.data(), count, err);
  } else if (claim_first_failure_report()) {
    detail::write_all(err, backtrace_hint);
  }
}

// Async-signal-safe from start to end. With a watcher armed, the run's report
// takes the case's output and the watcher writes it; the console is frozen
// only once the report is out. Without one, or when the watcher could not
// report, the case's output goes straight to standard output.
void write_crash_report(const CrashScope& scope, CaptureBuffer& buffer, std::string_view message) noexcept {
  abandon_capture_for_crash();
  const std::string_view output = buffer.contents_unlocked_for_crash();
  if (crash_watch_armed()) {
    write_crash_header(scope, STDERR_FILENO, message);
    const bool reported = hand_crash_to_watch(CrashNotice{scope.case_name(), message, output});
    const CrashConsole console = freeze_console_output();
    if (!reported) detail::write_all(console.out, output);
    return;
  }
  const CrashConsole console = freeze_console_output();
  detail::write_all(console.out, output);
  write_crash_header(scope, console.err, message);
}

const struct sigaction* previous_action(int signal_number) noexcept {
  for (std::size_t i = 0; i < fatal_signals.size(); ++i) {
    if (fatal_signals[i] == signal_number) return &g_wrapper.previous_actions[i];
  }
  return nullptr;
}

void on_fatal_signal(int signal_number, siginfo_t* info, void*) {
  const int saved_errno = errno;
  const CrashScope* scope = t_crash_scope;
  CaptureBuffer* buffer = current_capture_buffer();
  if (scope != nullptr && buffer != nullptr) {
    // The first crashing case reports; any other, and any crash while the
    // process already ends another way, waits for the end.
    if (!claim_process_end_for_crash()) park_forever();
    write_crash_report(*scope, *buffer, fatal_signal_message(signal_number));
    set_default_action(signal_number);
  } else if (const struct sigaction* previous = previous_action(signal_number)) {
    // Not a case with capture: whatever would have happened without us.
    ::sigaction(signal_number, previous, nullptr);
  }
  // A fault repeats by itself when the handler returns; a sent signal does not.
  if (info == nullptr || info->si_code <= 0) ::raise(signal_number);
  errno = saved_errno;
}

std::string terminate_message() {
  std::string message = "terminate called";
  const std::exception_ptr active = std::current_exception();
  if (active == nullptr) return message;
  try {
    std::rethrow_exception(active);
  } catch (...) {
    const CurrentException thrown = describe_current_exception();
    message += " after throwing a value of type `" + thrown.type_name + "`";
    if (thrown.message) message += ": " + *thrown.message;
  }
  return message;
}

[[noreturn]] void on_terminate() {
  const CrashScope* scope = t_crash_scope;
  CaptureBuffer* buffer = current_capture_buffer();
  if (scope != nullptr && buffer != nullptr) {
    if (!claim_process_end_for_crash()) park_forever();
    std::string message;
    try {
      message = terminate_message();
    } catch (...) {
      message = "terminate called";
    }
    write_crash_report(*scope, *buffer, message);
    // abort() must not be reported a second time as SIGABRT.
    set_default_action(SIGABRT);
    std::abort();
  }
  if (g_wrapper.previous_terminate != nullptr) g_wrapper.previous_terminate();
  std::abort();
}

}  // namespace

CrashScope::CrashScope(std::string_view case_name, std::string_view source_path, std::uint64_t line,
                       std::uint64_t column) noexcept
    : case_name_(case_name), source_path_(source_path), line_(line), column_(column),
      previous_(t_crash_scope) {
  t_crash_scope = this;
}

void CrashScope::write_header(int fd) const noexcept {
  const auto decimal = [fd](std::uint64_t value) {
    char digits[20];
    std::size_t start = sizeof digits;
    do {
      digits[--start] = static_cast<char>('0' + value % 10);
      value /= 10;
    } while (value != 0);
    detail::write_all(fd, std::string_view(digits + start, sizeof digits - start));
  };
  detail::write_all(fd, "\nthread '");
  detail::write_all(fd, case_name_);
  detail::write_all(fd, "' (");
  decimal(current_thread_id());
  detail::write_all(fd, ") failed at ");
  detail::write_all(fd, source_path_);
  detail::write_all(fd, ":");
  decimal(line_);
  detail::write_all(fd, ":");
  decimal(column_);
  detail::write_all(fd, ":\n");
}

CrashScope::~CrashScope() { t_crash_scope = previous_; }

std::string_view fatal_signal_message(int signal_number) noexcept {
  switch (signal_number) {
    case SIGSEGV: return "fatal signal SIGSEGV";
    case SIGBUS: return "fatal signal SIGBUS";
    case SIGFPE: return "fatal signal SIGFPE";
    case SIGILL: return "fatal signal SIGILL";
    case SIGABRT: return "fatal signal SIGABRT";
    default: return "fatal signal";
  }
}

void install_failure_wrapper() {
  if (g_wrapper.installed++ > 0) return;
  install_print_routing();
  g_wrapper.backtraces = backtraces_enabled();
  if (g_wrapper.backtraces) {
    // The first call loads the unwinder, which a signal handler must not do.
    std::array<void*, 1> frame{};
    ::backtrace(frame.data(), 1);
  }
  g_wrapper.previous_terminate = std::set_terminate(&on_terminate);
  struct sigaction action {};
  action.sa_sigaction = &on_fatal_signal;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  sigemptyset(&action.sa_mask);
  for (std::size_t i = 0; i < fatal_signals.size(); ++i) {
    ::sigaction(fatal_signals[i], &action, &g_wrapper.previous_actions[i]);
  }
}

void remove_failure_wrapper() {
  if (g_wrapper.installed == 0 || --g_wrapper.installed > 0) return;
  for (std::size_t i = 0; i < fatal_signals.size(); ++i) {
    ::sigaction(fatal_signals[i], &g_wrapper.previous_actions[i], nullptr);
  }
  std::set_terminate(g_wrapper.previous_terminate);
  remove_print_routing();
}

}  // namespace gild
