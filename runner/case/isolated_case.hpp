#pragma once
// The child's side of process isolation. The runner starts the executable
// again with the session's arguments and GILD_ISOLATED_CASE set to
// "<record fd>:<flags>:<case name>" (flags: "b" runs the case as a benchmark,
// "h" leaves out the one-time hint on backtraces, "-" for none). The child
// parses the arguments as usual but runs only that case, on a thread as in
// thread mode, with its standard output and error as the capture; it writes
// its record (case_record.hpp) to the descriptor and ends. It reports
// nothing, writes no result file and makes no log.

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "gild/entry.hpp"
#include "options/settings.hpp"

namespace gild {

struct IsolatedCase {
  int record_fd = -1;
  bool benchmark = false;
  bool hint_given = false;
  std::string name;
};

std::string isolated_case_text(const IsolatedCase& request);
std::optional<IsolatedCase> parse_isolated_case(std::string_view text);

// Runs the case that `text` names; the process's exit status.
int run_isolated_case(const RunSettings& settings, std::span<const TestEntry> entries, std::string_view text);

}  // namespace gild
