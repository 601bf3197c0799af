#pragma once
// Turning what a case did into its outcome: the expected-failure mode and the
// time limits decide; and the texts of the outcomes the runner gives a case
// itself. Pure functions.

#include <optional>
#include <string>
#include <string_view>

#include "case/outcome.hpp"
#include "gild/entry.hpp"
#include "options/settings.hpp"

namespace gild {

// What a failing case carried out of its function: a text, or a value of
// another type of which only the type's name can be shown.
// Or no failure at all: the case skipped itself (gild::skip), with a reason.
struct FailurePayload {
  enum class Kind { Text, NonText, Skipped };
  Kind kind = Kind::Text;
  std::string text;  // the message, the type's name for NonText, the reason for Skipped

  static FailurePayload message(std::string text) { return {Kind::Text, std::move(text)}; }
  static FailurePayload non_text(std::string type_name) { return {Kind::NonText, std::move(type_name)}; }
  static FailurePayload skipped(std::string reason) { return {Kind::Skipped, std::move(reason)}; }
};

// The outcome by the entry's should_fail mode; `failure` is empty when the
// case returned normally. A case that skipped itself is ignored, whatever
// its mode.
TestOutcome judge_failure(const TestEntry& entry, const std::optional<FailurePayload>& failure);

// A Passed outcome becomes TimeLimitExceeded when the limits ask for it and
// the case's time reached its critical limit. Other outcomes stay.
TestOutcome apply_time_check(TestOutcome outcome, const std::optional<TimeLimits>& limits, TestKind kind,
                             std::optional<Duration> exec_time);

// The seconds of `duration` with no trailing zeros after the point: 2, 0.5.
std::string seconds_text(Duration duration);

// The outcome's text for a case cut off at its hard limit:
// "the test exceeded its time limit of <seconds> s".
std::string time_limit_exceeded_text(Duration limit);

inline constexpr std::string_view after_success_text = "test thread failed after the test reported success";

// The worker check: a thread that ended by a failure after its case passed
// turns the pass into a failure; any other outcome stays.
void apply_worker_end(bool thread_failed, TestOutcome& outcome);

// Both steps in order.
TestOutcome judge_case(const TestEntry& entry, const std::optional<FailurePayload>& failure,
                       const std::optional<TimeLimits>& limits, std::optional<Duration> exec_time);

}  // namespace gild
