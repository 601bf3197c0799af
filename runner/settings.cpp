/*
 * Picks the pair of time thresholds for a kind of test, from the configured limits or a fixed
 * pair.
 */
#include "settings.hpp"

namespace gild {

ThresholdPair thresholds_for(const TimeLimits& limits, TestKind kind) {
  switch (kind) {
    case TestKind::Unit: return limits.unit;
    case TestKind::Integration: return limits.integration;
    case TestKind::DocExample: return limits.doc_example;
    case TestKind::Unknown: break;
  }
  // Unknown lands here, as would a value outside the enumeration: 60 and 120 seconds, whatever the
  // limits say.
  return ThresholdPair{std::chrono::seconds(60), std::chrono::seconds(120)};
}

}  // namespace gild
