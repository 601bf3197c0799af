#pragma once
// Drives a console reporter the way the execution loop does, into a memory
// sink, so that tests can compare the bytes of whole runs.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "report/reporters.hpp"
#include "report/sink.hpp"
#include "session/session_events.hpp"
#include "tally_fixture.hpp"

namespace console_events {

using namespace std::chrono_literals;
using gild::CaseEntry;
using gild::Duration;
using gild::TestOutcome;

inline CaseEntry test_case(std::string_view name) {
  CaseEntry entry;
  entry.name = name;
  return entry;
}

inline CaseEntry ignored_case(std::string_view name, std::optional<std::string_view> message = {}) {
  CaseEntry entry = test_case(name);
  entry.ignore = true;
  entry.ignore_message = message;
  return entry;
}

inline CaseEntry bench_case(std::string_view name) {
  CaseEntry entry = test_case(name);
  entry.padding = gild::NamePadding::PadOnRight;
  return entry;
}

inline gild::BenchSamples samples(double median, double min, double max, std::uint64_t mb_per_second = 0) {
  return gild::BenchSamples{median, min, max, 0, mb_per_second};
}

// Passes every operation on to the session's current reporter, which tests
// set after the session exists.
class Forwarding final : public gild::Reporter {
 public:
  explicit Forwarding(const std::unique_ptr<gild::Reporter>& target) : target_(target) {}

  std::error_code run_started(std::size_t count, std::optional<std::uint64_t> seed) override {
    return target_->run_started(count, seed);
  }
  std::error_code test_started(const CaseEntry& entry) override { return target_->test_started(entry); }
  std::error_code test_timeout(const CaseEntry& entry) override { return target_->test_timeout(entry); }
  std::error_code test_finished(const gild::FinishedTest& finished, const gild::RunTally& tally) override {
    return target_->test_finished(finished, tally);
  }
  bool reads_every_case() const override { return target_->reads_every_case(); }

 private:
  const std::unique_ptr<gild::Reporter>& target_;
};

// A reporter driven by the session's own report driver, as the execution
// loop drives it; each call is one event of the loop. The first error a
// reporter returns is kept in `error` and, as in the loop, ends the run:
// later events are not delivered.
struct Session {
  std::string out;
  std::unique_ptr<gild::Reporter> reporter;
  Forwarding forwarding{reporter};
  gild::ReportDriver driver{forwarding, false};
  gild::RunTally& tally = driver.tally();
  std::error_code error;
  std::optional<bool> passed;  // what run_finished returned

  void run_started(std::size_t count, std::optional<std::uint64_t> seed = {}) {
    deliver(gild::RunStart{count, seed});
  }
  void started(const CaseEntry& entry) { deliver(gild::CaseStarted{entry}); }
  void timeout(const CaseEntry& entry) { deliver(gild::CaseTimeout{entry}); }
  void finished(const CaseEntry& entry, const TestOutcome& outcome, std::string output = {},
                std::optional<Duration> exec_time = {}) {
    deliver(gild::CaseFinished{gild::testing::finished_test(entry, outcome, std::move(output), exec_time)});
  }

  // One worker: the name goes out before the case runs.
  void ran(const CaseEntry& entry, const TestOutcome& outcome, std::string output = {},
           std::optional<Duration> exec_time = {}) {
    started(entry);
    finished(entry, outcome, std::move(output), exec_time);
  }

  void run_finished(std::optional<Duration> run_time = 1234ms) {
    if (error) return;
    tally.exec_time = run_time;
    const gild::Expected<bool> result = reporter->run_finished(tally);
    if (result.has_value()) {
      passed = *result;
    } else {
      error = result.error();
    }
  }

 private:
  void deliver(gild::RunEvent&& event) { error = driver.handle(std::move(event)); }
};

using Script = std::function<void(Session&)>;

// Escape sequences of the xterm-256color description.
inline constexpr std::string_view red = "\x1b[31m";
inline constexpr std::string_view green = "\x1b[32m";
inline constexpr std::string_view yellow = "\x1b[33m";
inline constexpr std::string_view cyan = "\x1b[36m";
inline constexpr std::string_view reset = "\x1b(B\x1b[m";

inline std::string in(std::string_view color, std::string_view word) {
  return std::string(color) + std::string(word) + std::string(reset);
}

}  // namespace console_events
