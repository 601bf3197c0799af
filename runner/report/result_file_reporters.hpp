#pragma once
// Reporters that write the files a test engine asked for, beside the console
// report: the run's JUnit document, written whole when the run ends, the
// json event stream, and a line for each long-running warning, appended as
// they happen.
//
// A file that cannot be written does not stop the run: every case is still
// reported, and the first such error is kept for the end, where it fails the
// run. (The results log is one of these too, but its errors also end the
// run at once: log_file.hpp.)

#include <memory>
#include <optional>
#include <string>

#include "gild/expected.hpp"
#include "options/settings.hpp"
#include "report/reporter.hpp"

namespace gild {

class ResultFileReporter : public Reporter {
 public:
  // "<variable> <path>: <error>" for the first write that failed; none while
  // all went well.
  const std::optional<std::string>& file_error() const noexcept { return file_error_; }

 protected:
  void note(const ResultFile& file, std::error_code error);

 private:
  std::optional<std::string> file_error_;
};

// The suite is named `suite_name`, the executable's (junit_file_reporter.cpp).
std::unique_ptr<ResultFileReporter> make_junit_file_reporter(const ResultFile& file, std::string suite_name);
// The json event stream, a line at a time as it happens; the file is made here.
Expected<std::unique_ptr<ResultFileReporter>> make_json_file_reporter(const ResultFile& file);
std::unique_ptr<ResultFileReporter> make_warnings_file_reporter(const ResultFile& file);

}  // namespace gild
