#pragma once
// The result of one case and the record that carries it from its worker to
// the execution loop.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "gild/bench.hpp"
#include "gild/entry.hpp"
#include "options/settings.hpp"

namespace gild {

enum class NamePadding { None, PadOnRight };

// A selected entry as the runner schedules it: the row as selection left it
// (its `ignore` flag may be cleared) with the padding mark of its name, which
// is the mark of an entry that runs as a benchmark.
struct CaseEntry : TestEntry {
  NamePadding padding = NamePadding::None;

  bool runs_as_benchmark() const { return padding == NamePadding::PadOnRight; }
};

enum class OutcomeKind { Passed, Failed, FailedWithMessage, Ignored, Benchmarked, TimeLimitExceeded };

struct TestOutcome {
  OutcomeKind kind = OutcomeKind::Passed;
  std::string message;                  // FailedWithMessage; Ignored: the reason the case gave as it skipped
  std::optional<BenchSamples> samples;  // Benchmarked

  static TestOutcome passed() { return {OutcomeKind::Passed, {}, {}}; }
  static TestOutcome failed() { return {OutcomeKind::Failed, {}, {}}; }
  static TestOutcome failed_with_message(std::string text) {
    return {OutcomeKind::FailedWithMessage, std::move(text), {}};
  }
  static TestOutcome ignored() { return {OutcomeKind::Ignored, {}, {}}; }
  static TestOutcome ignored_because(std::string reason) {
    return {OutcomeKind::Ignored, std::move(reason), {}};
  }
  static TestOutcome benchmarked(BenchSamples measured) { return {OutcomeKind::Benchmarked, {}, measured}; }
  static TestOutcome time_limit_exceeded() { return {OutcomeKind::TimeLimitExceeded, {}, {}}; }

  bool is_failure() const {
    return kind == OutcomeKind::Failed || kind == OutcomeKind::FailedWithMessage ||
           kind == OutcomeKind::TimeLimitExceeded;
  }
};

// The reason an ignored case shows: the one it gave as it skipped itself,
// else its entry's ignore message, if any.
inline std::optional<std::string_view> ignore_reason(const TestEntry& entry, const TestOutcome& outcome) {
  if (!outcome.message.empty()) return std::string_view(outcome.message);
  return entry.ignore_message;
}

struct FinishedTest {
  std::size_t id = 0;
  CaseEntry entry;
  TestOutcome outcome;
  std::optional<Duration> exec_time;
  std::string captured_output;
};

}  // namespace gild
