/*
 * Decides from two environment values whether golden files are compared, recorded, or refused for
 * recording. The decision itself takes plain pointers, null meaning unset, so it can be made
 * without touching the environment.
 */
#include "gild/support/golden_mode.hpp"

#include <optional>
#include <string>

#include "gild/start_environment.hpp"

namespace gild::support {

std::string record_refused_message(std::string_view record_variable) {
  std::string message(record_variable);
  message += "=1 asks to record the golden files, but recording is refused where CI is set";
  return message;
}

GoldenMode golden_mode(const char* record_value, const char* ci_value) noexcept {
  if (record_value == nullptr || std::string_view(record_value) != "1") return GoldenMode::Compare;
  // Being set is enough: even an empty CI value refuses.
  return ci_value == nullptr ? GoldenMode::Record : GoldenMode::Refused;
}

GoldenMode golden_mode_from_environment(const char* record_variable) {
  const std::optional<std::string> record = gild::detail::start_environment_value(record_variable);
  const std::optional<std::string> ci = gild::detail::start_environment_value("CI");
  return golden_mode(record ? record->c_str() : nullptr, ci ? ci->c_str() : nullptr);
}

}  // namespace gild::support
