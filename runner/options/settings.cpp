/*
 * Chooses the time limits for an entry's kind and words a result file for messages, reading
 * nothing beyond the arguments.
 */
#include "options/settings.hpp"

namespace gild {

ThresholdPair thresholds_for(const TimeLimits& limits, TestKind kind) {
  switch (kind) {
    case TestKind::Unit: return limits.unit;
    case TestKind::Integration: return limits.integration;
    case TestKind::DocExample: return limits.doc_example;
    case TestKind::Unknown: break;
  }
  // A value outside the enumerators ends here too.
  return ThresholdPair{std::chrono::seconds(60), std::chrono::seconds(120)};
}

std::string result_file_text(const ResultFile& file) {
  return std::string(file.named_by) + " " + file.path.string();
}

}  // namespace gild
