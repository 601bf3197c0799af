#pragma once
// The request that makes a process run one case for a run's process:
// GILD_ISOLATED_CASE set to
// "<place>:<flags>:<length>:<directory>:<case name>": the row's place
// (case/case_lookup.hpp), flags ("b" runs the case as a benchmark, "h" leaves
// out the one-time hint on backtraces, "-" for none), and the runner's
// directory for the case, `length` bytes. The run's process writes it
// (case/case_process.hpp); the settings read it (variables.hpp), and the
// case's process acts on it (case/isolated_case.hpp).

#include <optional>
#include <string>
#include <string_view>

namespace gild {

struct IsolatedCase {
  std::string place;  // "t<k>" or "r<k>"
  bool benchmark = false;
  bool hint_given = false;
  std::string directory;
  std::string name;

  bool operator==(const IsolatedCase&) const = default;
};

std::string isolated_case_text(const IsolatedCase& request);
std::optional<IsolatedCase> parse_isolated_case(std::string_view text);

}  // namespace gild
