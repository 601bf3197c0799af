#include "report/result_file_reporter.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "report/reporters.hpp"
#include "report/sink.hpp"
#include "result_files.hpp"

namespace gild {
namespace {

class ResultFileReporter final : public Reporter {
 public:
  ResultFileReporter(std::unique_ptr<Reporter> console, std::optional<std::filesystem::path> junit_file,
                     std::optional<std::filesystem::path> warnings_file)
      : console_(std::move(console)), junit_file_(std::move(junit_file)),
        warnings_file_(std::move(warnings_file)) {
    if (junit_file_) junit_ = make_junit_reporter(ConsoleSink::memory(document_));
  }

  // Every operation is passed on: the defaults of Reporter would swallow one.
  // A listing writes no result file: these only pass the call on.
  std::error_code listing_started() override { return console_->listing_started(); }
  std::error_code test_listed(const TestEntry& entry, std::string_view kind_word) override {
    return console_->test_listed(entry, kind_word);
  }
  std::error_code listing_finished(const ListingTally& tally) override {
    return console_->listing_finished(tally);
  }

  std::error_code run_started(std::size_t test_count, std::optional<std::uint64_t> shuffle_seed) override {
    if (const std::error_code error = console_->run_started(test_count, shuffle_seed)) return error;
    return junit_ ? junit_->run_started(test_count, shuffle_seed) : std::error_code{};
  }

  std::error_code test_started(const CaseEntry& entry) override {
    if (const std::error_code error = console_->test_started(entry)) return error;
    return junit_ ? junit_->test_started(entry) : std::error_code{};
  }

  std::error_code test_timeout(const CaseEntry& entry) override {
    if (const std::error_code error = console_->test_timeout(entry)) return error;
    if (junit_) {
      if (const std::error_code error = junit_->test_timeout(entry)) return error;
    }
    if (!warnings_file_) return {};
    return append_to_file(*warnings_file_, long_running_warning(entry));
  }

  std::error_code test_finished(const FinishedTest& finished, const RunTally& tally) override {
    if (const std::error_code error = console_->test_finished(finished, tally)) return error;
    if (!junit_) return {};
    return junit_->test_finished(finished, tally);
  }

  Expected<bool> run_finished(const RunTally& tally) override {
    Expected<bool> verdict = console_->run_finished(tally);
    if (!verdict || !junit_) return verdict;
    if (Expected<bool> document_done = junit_->run_finished(tally); !document_done)
      return document_done.error();
    if (const std::error_code error = replace_file(*junit_file_, document_)) return error;
    return verdict;
  }

 private:
  // The console's line for the warning, as its own line in the file.
  static std::string long_running_warning(const CaseEntry& entry) {
    return "test " + std::string(entry.name) + " has been running for over 60 seconds\n";
  }

  std::unique_ptr<Reporter> console_;
  std::optional<std::filesystem::path> junit_file_;
  std::optional<std::filesystem::path> warnings_file_;
  std::string document_;  // the JUnit reporter's sink writes here, so it is declared first
  std::unique_ptr<Reporter> junit_;
};

}  // namespace

std::unique_ptr<Reporter> with_result_files(std::unique_ptr<Reporter> console, const RunSettings& settings) {
  if (!settings.junit_file && !settings.warnings_file) return console;
  return std::make_unique<ResultFileReporter>(std::move(console), settings.junit_file,
                                              settings.warnings_file);
}

}  // namespace gild
