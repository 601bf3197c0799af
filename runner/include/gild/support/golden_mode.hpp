#pragma once
// Whether a case compares the tool's results with the golden files or records
// them: the suite's record variable set to 1 records, any other value (or
// none) compares. Recording never happens where CI is set: a build server
// must not bless whatever the tool it checks happens to do.

#include <string>
#include <string_view>

namespace gild::support {

enum class GoldenMode {
  Compare,  // read the golden files and compare with them
  Record,   // write what the tool did into the golden files
  Refused,  // recording was asked for where CI is set: every golden step fails
};

// "<record_variable>=1 asks to record the golden files, but recording is
// refused where CI is set"
std::string record_refused_message(std::string_view record_variable);

// From the two variables' values, nullptr for an unset one. Only exactly "1"
// asks to record; CI counts whenever it is set, even to an empty value.
GoldenMode golden_mode(const char* record_value, const char* ci_value) noexcept;

// From the values `record_variable` and CI had when the run started
// (gild/start_environment.hpp; outside a run, their values now).
GoldenMode golden_mode_from_environment(const char* record_variable);

}  // namespace gild::support
