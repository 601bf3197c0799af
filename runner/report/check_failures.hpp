#pragma once
// The failed checks of a finished case, each with its place in the source
// and its message, for the reports that point a reader (or a CI tool) at
// the line: the JUnit and json result files and the annotations.
//
// A case's failure report went into its captured output as it happened
// (process/failure_report.hpp): a header naming the case's thread and the
// position, the message, the hint or backtrace after it. They are read back
// from there; a case with several recorded failures lists each at its own
// position in the message. Where the output holds no report (capture off, a
// crash, an outcome the runner gave), the case's own position stands in.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "case/outcome.hpp"

namespace gild {

struct CheckFailure {
  std::string file;
  std::uint64_t line = 0;
  std::uint64_t column = 0;
  std::string message;

  bool operator==(const CheckFailure&) const = default;
};

// None for an outcome that is not a failure; at least one for one that is.
std::vector<CheckFailure> check_failures(const CaseEntry& entry, const TestOutcome& outcome,
                                         std::string_view captured_output);

// The text up to its first line break, a carriage return or a line feed.
std::string_view first_line(std::string_view text);

// "file:line:column: message" for each failure, one after another.
std::string check_failures_text(const std::vector<CheckFailure>& failures);

}  // namespace gild
