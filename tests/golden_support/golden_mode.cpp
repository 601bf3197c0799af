/*
 * Chooses between comparing and recording: only the exact value "1" asks for recording, and a CI
 * variable that is set, even empty, refuses it.
 */
#include "golden_support/golden_mode.hpp"

#include <cstdlib>

namespace golden {

GoldenMode golden_mode(const char* record_value, const char* ci_value) noexcept {
  if (record_value == nullptr || std::string_view(record_value) != "1") return GoldenMode::Compare;
  return ci_value == nullptr ? GoldenMode::Record : GoldenMode::Refused;
}

GoldenMode golden_mode_from_environment() noexcept {
  return golden_mode(std::getenv(record_variable), std::getenv("CI"));
}

}  // namespace golden
