#include "process/failure_report.hpp"

#include <cxxabi.h>
#include <execinfo.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <utility>

#include "base/free_deleter.hpp"
#include "process/capture.hpp"
#include "process/console_flush.hpp"
#include "process/exit_status.hpp"
#include "process/park_forever.hpp"
#include "process/process_end.hpp"

namespace gild {
namespace {

// Set by the session from the environment it read; never read from the
// environment here, on a case's thread.
std::atomic<bool> g_backtraces{false};

// "binary(mangled+0x1c) [0x4011]" -> "binary(demangled+0x1c) [0x4011]".
std::string readable_frame(std::string_view line) {
  const auto open = line.find('(');
  const auto plus = line.find('+', open == std::string_view::npos ? 0 : open);
  if (open == std::string_view::npos || plus == std::string_view::npos || plus == open + 1) {
    return std::string(line);
  }
  const std::string mangled(line.substr(open + 1, plus - open - 1));
  int status = 0;
  MallocPtr<char> demangled(abi::__cxa_demangle(mangled.c_str(), nullptr, nullptr, &status));
  if (status != 0 || demangled == nullptr) return std::string(line);
  return std::string(line.substr(0, open + 1)) + demangled.get() + std::string(line.substr(plus));
}

// The stack of the reporting point. For a caught failure that is the catch
// site on the case's thread, not the throw site: the frames between were
// unwound before the runner could see the failure. Names of functions that
// are not exported show as addresses unless the program is linked -rdynamic.
std::string backtrace_text() {
  std::array<void*, 64> frames{};
  const int count = ::backtrace(frames.data(), static_cast<int>(frames.size()));
  MallocPtr<char*> symbols(::backtrace_symbols(frames.data(), count));
  std::string text = "stack backtrace:\n";
  for (int i = 0; i < count; ++i) {
    char index[16];
    std::snprintf(index, sizeof index, "%4d: ", i);
    text += index;
    text += symbols != nullptr ? readable_frame(symbols.get()[i]) : "<unknown>";
    text += '\n';
  }
  return text;
}

}  // namespace

std::string failure_header(std::string_view thread_name, std::uint64_t thread_id, std::string_view position) {
  std::string header = "\nthread '";
  header += thread_name;
  header += "' (";
  header += std::to_string(thread_id);
  header += ") failed at ";
  header += position;
  header += ":\n";
  return header;
}

bool backtraces_enabled() noexcept { return g_backtraces.load(std::memory_order_relaxed); }

void set_backtraces_enabled(bool enabled) noexcept { g_backtraces.store(enabled, std::memory_order_relaxed); }

std::atomic<bool> detail::first_failure_report_claimed{false};

bool claim_first_failure_report() noexcept {
  return !detail::first_failure_report_claimed.exchange(true, std::memory_order_relaxed);
}

std::uint64_t current_thread_id() noexcept { return static_cast<std::uint64_t>(::gettid()); }

void default_failure_reporter(FailureReport&& report) {
  const std::string position =
      report.file + ":" + std::to_string(report.line) + ":" + std::to_string(report.column);
  const std::string header = failure_header(report.thread_name, report.thread_id, position);
  std::string tail = "\n";
  const bool first = claim_first_failure_report();
  if (backtraces_enabled()) {
    tail += backtrace_text();
  } else if (first) {
    tail += backtrace_hint;
  }
  if (CaptureBuffer* capture = routed_error_destination()) {
    capture->append(header, std::move(report.message), tail);
    return;
  }
  // One write, so that reports of cases printing to the console at the same
  // time do not interleave.
  std::string text = header;
  text += report.message;
  text += tail;
  std::cerr << text;
  std::cerr.flush();
}

void report_failure(FailureReport&& report) { default_failure_reporter(std::move(report)); }

[[noreturn]] void fail_on_main_thread(const std::string& message, SourceLocation where) {
  // Workers may still run: static destructors must not run under them.
  if (!claim_process_end(ProcessEnding::with_status(status_failure))) park_forever();
  // The main thread's failure goes to the console even when it runs a case
  // in place at the moment.
  abandon_capture_for_crash();
  report_failure(
      FailureReport{"main", current_thread_id(), where.file_name(), where.line(), where.column(), message});
  flush_standard_streams();
  std::cerr.flush();
  finish_process_end();
}

}  // namespace gild
