#pragma once
// What the pretty and terse reports do alike: listed names, the "running"
// line, the long-running warning, and the verdict after the summary.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <system_error>
#include <utility>

#include "report/console.hpp"
#include "report/reporter.hpp"

namespace gild {

class ConsoleReporter : public Reporter {
 public:
  std::error_code test_listed(const TestEntry& entry, std::string_view kind_word) override {
    out_.write_listed(entry, kind_word);
    return out_.finish();
  }

  std::error_code run_started(std::size_t test_count, std::optional<std::uint64_t> shuffle_seed) override {
    out_.write_running(test_count, shuffle_seed);
    return out_.finish();
  }

  std::error_code test_timeout(const CaseEntry& entry) override {
    out_.write_timeout(entry);
    return out_.finish();
  }

 protected:
  ConsoleReporter(ConsoleSink sink, bool use_color, std::size_t name_width, bool multithreaded)
      : out_(std::move(sink), use_color, name_width), multithreaded_(multithreaded) {}

  // For run_finished once everything is written: the first write error, else
  // whether no case failed.
  Expected<bool> verdict(const RunTally& tally) {
    if (const std::error_code error = out_.finish()) return error;
    return tally.failed == 0;
  }

  ConsoleOutput out_;
  bool multithreaded_;
};

}  // namespace gild
