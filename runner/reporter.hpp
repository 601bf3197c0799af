#pragma once
// The interface between the execution loop and the four report formats, and
// the run's and the listing's counters that the loop hands to them.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "gild/expected.hpp"
#include "outcome.hpp"

namespace gild {

struct CaseOutput {
  CaseEntry entry;
  std::string output;
};

struct RunTally {
  std::size_t total = 0;
  std::size_t passed = 0;
  std::size_t failed = 0;
  std::size_t ignored = 0;
  std::size_t measured = 0;
  std::size_t filtered_out = 0;
  std::optional<Duration> exec_time;
  std::map<std::string, BenchSamples> metrics;
  std::vector<CaseOutput> failures;  // FailedWithMessage: output + "note: " + message
  std::vector<CaseOutput> passes;
  std::vector<CaseOutput> ignores;
  std::vector<CaseOutput> time_failures;
  bool show_output = false;
};

struct ListingTally {
  std::size_t tests = 0;
  std::size_t benchmarks = 0;
  std::size_t ignored = 0;
};

// One report format. Every operation returns the I/O error of the first write
// that failed, which ends the run or listing.
class Reporter {
 public:
  virtual ~Reporter() = default;

  virtual std::error_code listing_started() = 0;
  virtual std::error_code test_listed(const TestEntry& entry, std::string_view kind_word) = 0;
  virtual std::error_code listing_finished(const ListingTally& tally) = 0;
  virtual std::error_code run_started(std::size_t test_count,
                                      std::optional<std::uint64_t> shuffle_seed) = 0;
  virtual std::error_code test_started(const CaseEntry& entry) = 0;
  virtual std::error_code test_timeout(const CaseEntry& entry) = 0;
  // `tally` does not include this case yet.
  virtual std::error_code test_finished(const CaseEntry& entry, const TestOutcome& outcome,
                                        std::optional<Duration> exec_time,
                                        std::string_view captured_output,
                                        const RunTally& tally) = 0;
  // True when the run succeeded (no failed case).
  virtual Expected<bool> run_finished(const RunTally& tally) = 0;
};

}  // namespace gild
