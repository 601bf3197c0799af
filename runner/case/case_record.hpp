#pragma once
// The record an isolated case's process sends its runner: the judged outcome,
// the case's time, and whether its failure report carried the one-time hint
// about backtraces. Its output travels apart, through the process's standard
// output and error.

#include <optional>
#include <string>
#include <string_view>

#include "case/outcome.hpp"
#include "options/settings.hpp"

namespace gild {

struct CaseRecord {
  TestOutcome outcome;
  std::optional<Duration> exec_time;
  bool gave_backtrace_hint = false;
};

std::string serialize_record(const CaseRecord& record);

// None when `bytes` are not one whole record: the process ended while
// writing it, or something else wrote to its descriptor.
std::optional<CaseRecord> parse_record(std::string_view bytes);

}  // namespace gild
