#pragma once
// Failures that end the process (std::terminate, fatal signals) on a case's
// thread while capture is on: the case's captured bytes go to standard output
// first, then the report to standard error, then the process dies.

#include <string>
#include <string_view>

namespace gild {

// Bracket a run with capture: while installed, a failure that ends the process
// first writes the failing case's captured output to standard output. Nesting
// is counted; call from one thread while no case runs.
void install_failure_wrapper();
void remove_failure_wrapper();

// What a crash report needs, prepared on the case's thread before the case
// runs, since a signal handler may not allocate or format.
class CrashScope {
 public:
  CrashScope(std::string_view case_name, std::string_view position);
  CrashScope(const CrashScope&) = delete;
  CrashScope& operator=(const CrashScope&) = delete;
  ~CrashScope();

  const std::string& header() const noexcept { return header_; }

 private:
  std::string header_;  // "\nthread '<name>' (<id>) failed at <position>:\n"
  const CrashScope* previous_;
};

// "fatal signal SIGSEGV" and so on; "fatal signal" for others.
std::string_view fatal_signal_message(int signal_number) noexcept;

}  // namespace gild
