#pragma once
// The process's environment as it stood when the run started, for code that
// runs inside cases (the support tier, a suite's own helpers). getenv() is not
// safe while another thread calls setenv(), and a case may do just that; this
// copy, taken on the main thread before the first case, is.
// Not API (gild::detail): shared by the runner and the support tier.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gild::detail {

// The value `name` had when the current (or last) run started; before any run
// has started, its value now. None when it was not set.
std::optional<std::string> start_environment_value(std::string_view name);

// Every "NAME=value" entry, in the environment's order, as the current (or
// last) run started; before any run has started, as it is now. What a child
// process inherits.
std::vector<std::string> start_environment();

// The same entries shared instead of copied, for code that starts many
// processes: they stay as they are while held, whatever a later run takes.
std::shared_ptr<const std::vector<std::string>> start_environment_entries();

}  // namespace gild::detail

// Kept for one release, for code that used the names at the top of the
// namespace; each says what replaces it.
namespace gild {

[[deprecated("use gild::detail::start_environment_value")]] inline std::optional<std::string>
start_environment_value(std::string_view name) {
  return detail::start_environment_value(name);
}
[[deprecated("use gild::detail::start_environment")]] inline std::vector<std::string> start_environment() {
  return detail::start_environment();
}
[[deprecated(
    "use gild::detail::start_environment_entries")]] inline std::shared_ptr<const std::vector<std::string>>
start_environment_entries() {
  return detail::start_environment_entries();
}

}  // namespace gild
