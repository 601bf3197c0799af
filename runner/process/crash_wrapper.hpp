#pragma once
// Failures that end the process (std::terminate, fatal signals) on a case's
// thread while capture is on: the report goes to standard error, and the
// case's captured bytes to the run's watcher (crash_watch.hpp), which
// finishes the run's report with them; without one, or when it cannot, they
// go to standard output first. Then the process dies.

#include <cstdint>
#include <string_view>

namespace gild {

// Bracket a run with capture: while installed, a failure that ends the process
// first writes the failing case's captured output to standard output. Nesting
// is counted; call from one thread while no case runs.
void install_failure_wrapper();
void remove_failure_wrapper();

// What a crash report needs, noted on the case's thread before the case runs.
// The texts are views: they must outlive the scope.
class CrashScope {
 public:
  CrashScope(std::string_view case_name, std::string_view source_path, std::uint64_t line,
             std::uint64_t column) noexcept;
  CrashScope(const CrashScope&) = delete;
  CrashScope& operator=(const CrashScope&) = delete;
  ~CrashScope();

  // "\nthread '<name>' (<id>) failed at <path>:<line>:<column>:\n", the id
  // the calling thread's. Signal-safe: no allocation, only write(2).
  void write_header(int fd) const noexcept;

  std::string_view case_name() const noexcept { return case_name_; }

 private:
  std::string_view case_name_;
  std::string_view source_path_;
  std::uint64_t line_;
  std::uint64_t column_;
  const CrashScope* previous_;
};

// "fatal signal SIGSEGV" and so on; "fatal signal" for others.
std::string_view fatal_signal_message(int signal_number) noexcept;

}  // namespace gild
