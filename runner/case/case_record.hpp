#pragma once
// The record an isolated case's process leaves for its runner: the judged
// outcome, the case's time, whether its failure report carried the one-time
// hint about backtraces, the processes the case left running that its
// process ended, what the case wrote for the run's standard error
// (gild/run_stderr.hpp) and how many of its checks failed where no case could
// take them. Its output travels apart, through the process's standard output
// and error.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "case/outcome.hpp"
#include "options/settings.hpp"
#include "process/leftover_processes.hpp"

namespace gild {

struct CaseRecord {
  TestOutcome outcome;
  std::optional<Duration> exec_time;
  bool gave_backtrace_hint = false;
  std::vector<EndedProcess> leftovers{};
  std::string run_stderr{};
  std::uint64_t unowned_failures = 0;
};

std::string serialize_record(const CaseRecord& record);

// None when `bytes` are not one whole record.
std::optional<CaseRecord> parse_record(std::string_view bytes);

}  // namespace gild
