#pragma once
// The console reporter plus the files a test engine asked for: the run's JUnit
// document, made by a second JUnit reporter fed the same events and written
// whole when the run ends, and each long-running warning appended as a line.
//
// A result file that cannot be written does not stop the run: every case is
// still reported, and the first such error is kept for the end, where it
// fails the run.

#include <memory>
#include <optional>
#include <string>

#include "reporter.hpp"
#include "settings.hpp"

namespace gild {

class ResultFileReporter final : public Reporter {
 public:
  ResultFileReporter(std::unique_ptr<Reporter> console, const RunSettings& settings);

  // Every operation is passed on: the defaults of Reporter would swallow one.
  // A listing writes no result file.
  std::error_code listing_started() override;
  std::error_code test_listed(const TestEntry& entry, std::string_view kind_word) override;
  std::error_code listing_finished(const ListingTally& tally) override;
  std::error_code run_started(std::size_t test_count, std::optional<std::uint64_t> shuffle_seed) override;
  std::error_code test_started(const CaseEntry& entry) override;
  std::error_code test_timeout(const CaseEntry& entry) override;
  std::error_code test_finished(const FinishedTest& finished, const RunTally& tally) override;
  Expected<bool> run_finished(const RunTally& tally) override;

  // "<variable> <path>: <error>" for the first result file that could not
  // be written; none while all went well.
  const std::optional<std::string>& file_error() const noexcept { return file_error_; }

 private:
  void note(const ResultFile& file, std::error_code error);

  std::unique_ptr<Reporter> console_;
  std::optional<ResultFile> junit_file_;
  std::optional<ResultFile> warnings_file_;
  std::string document_;  // the JUnit reporter's sink writes here, so it is declared first
  std::unique_ptr<Reporter> junit_;
  std::optional<std::string> file_error_;
};

// Whether the settings name a result file that a run writes as it goes.
bool writes_result_files(const RunSettings& settings);

}  // namespace gild
