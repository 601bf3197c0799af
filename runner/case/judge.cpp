/*
 * Decides a case's outcome in steps. The failure, or its absence, is first weighed against the
 * entry's expected-failure mode; then a pass that took too long becomes a time-limit failure. A
 * separate step lets the end of the worker thread overturn a pass. The later steps change only
 * passed outcomes, so an earlier failure or skip keeps its text.
 */
#include "case/judge.hpp"

#include <cstdint>

#include "gild/debug_text.hpp"

namespace gild {
namespace {

constexpr std::size_t nanosecond_digits = 9;

std::string did_not_fail_text(const TestEntry& entry) {
  std::string text = "test did not fail as expected";
  if (!entry.source_path.empty()) {
    text += " at ";
    text += entry.source_path;
    // Appended piece by piece: `":" + std::to_string(...)` makes g++ 12 -O3
    // warn of a false overlap.
    text += ':';
    text += std::to_string(entry.start_line);
    text += ':';
    text += std::to_string(entry.start_col);
  }
  return text;
}

std::string wrong_message_text(std::string_view message, std::string_view expected) {
  return "failure message did not contain the expected text\n"
         "    failure message: " +
         quoted_text(message) +
         "\n"
         " expected substring: " +
         quoted_text(expected);
}

std::string non_text_payload_text(std::string_view type_name, std::string_view expected) {
  return "expected a failure with a text message\n"
         " found non-string value: `" +
         std::string(type_name) +
         "`\n"
         "     expected substring: " +
         quoted_text(expected);
}

}  // namespace

// Writes whole seconds, then the nanosecond remainder padded on the left to nine digits and
// stripped of trailing zeros. For 1'050'000'000 ns the remainder 50000000 becomes `050000000`,
// then `05`, which gives `1.05`. The count is converted to unsigned, so the duration must not be
// negative.
std::string seconds_text(Duration duration) {
  const auto count = static_cast<std::uint64_t>(duration.count());
  constexpr std::uint64_t per_second = 1'000'000'000;
  std::string text = std::to_string(count / per_second);
  std::uint64_t rest = count % per_second;
  // A whole number of seconds gets no point: two seconds give `2`, where the steps below would
  // strip all nine zeros and leave `2.`.
  if (rest == 0) return text;
  std::string digits = std::to_string(rest);
  digits.insert(0, nanosecond_digits - digits.size(), '0');
  digits.erase(digits.find_last_not_of('0') + 1);
  text += '.';
  text += digits;
  return text;
}

std::string time_limit_exceeded_text(Duration limit) {
  std::string text = "the test exceeded its time limit of ";
  text += seconds_text(limit);
  text += " s";
  return text;
}

TestOutcome judge_failure(const TestEntry& entry, const std::optional<FailurePayload>& failure) {
  // Skips are handled before the mode, since a skip arrives as a payload too and would otherwise
  // count as the failure that the entry expects.
  if (failure && failure->kind == FailurePayload::Kind::Skipped)
    return TestOutcome::ignored_because(failure->text);
  const ShouldFail& should_fail = entry.should_fail;
  if (should_fail.mode == ShouldFail::Mode::No) {
    return failure ? TestOutcome::failed() : TestOutcome::passed();
  }
  if (!failure) return TestOutcome::failed_with_message(did_not_fail_text(entry));
  if (should_fail.mode == ShouldFail::Mode::Yes) return TestOutcome::passed();

  const std::string_view expected = should_fail.expected_text;
  // Here the payload's text is a type name, not a message, so it must not be searched for the
  // expected substring.
  if (failure->kind == FailurePayload::Kind::NonText) {
    return TestOutcome::failed_with_message(non_text_payload_text(failure->text, expected));
  }
  if (failure->text.find(expected) != std::string::npos) return TestOutcome::passed();
  return TestOutcome::failed_with_message(wrong_message_text(failure->text, expected));
}

TestOutcome apply_time_check(TestOutcome outcome, const std::optional<TimeLimits>& limits, TestKind kind,
                             std::optional<Duration> exec_time) {
  if (outcome.kind != OutcomeKind::Passed || !limits || !limits->error_on_excess || !exec_time) {
    return outcome;
  }
  // Reaching the limit already counts: with a critical limit of 2 s, a case that took exactly 2 s
  // fails.
  if (*exec_time >= thresholds_for(*limits, kind).critical) return TestOutcome::time_limit_exceeded();
  return outcome;
}

TestOutcome judge_case(const TestEntry& entry, const std::optional<FailurePayload>& failure,
                       const std::optional<TimeLimits>& limits, std::optional<Duration> exec_time) {
  return apply_time_check(judge_failure(entry, failure), limits, entry.test_kind, exec_time);
}

void apply_worker_end(bool thread_failed, TestOutcome& outcome) {
  if (thread_failed && outcome.kind == OutcomeKind::Passed) {
    outcome = TestOutcome::failed_with_message(std::string(after_success_text));
  }
}

}  // namespace gild
