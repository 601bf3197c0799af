#include "options/settings.hpp"

#include <cstdint>

#include "gild/decimal.hpp"

namespace gild {

ThresholdPair thresholds_for(const TimeLimits& limits, TestKind kind) {
  switch (kind) {
    case TestKind::Unit: return limits.unit;
    case TestKind::Integration: return limits.integration;
    case TestKind::DocExample: return limits.doc_example;
    case TestKind::Unknown: break;
  }
  return ThresholdPair{std::chrono::seconds(60), std::chrono::seconds(120)};
}

std::size_t stack_size_from_setting(const std::optional<std::string>& value) {
  if (!value) return default_worker_stack_size;
  const Expected<std::uint64_t, DecimalError> bytes = parse_u64(*value);
  if (!bytes || *bytes > SIZE_MAX) return default_worker_stack_size;
  return static_cast<std::size_t>(*bytes);
}

std::string result_file_text(const ResultFile& file) {
  return std::string(file.named_by) + " " + file.path.string();
}

}  // namespace gild
