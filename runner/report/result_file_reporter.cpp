/*
 * Wraps the console reporter and feeds the same run events to an optional JUnit reporter that
 * writes into a string in memory. The console goes first, and its error ends the call before the
 * JUnit reporter or a file is touched. Errors from reporters are returned to the caller, while
 * errors from writing files go to note and are only remembered. The string becomes a file when the
 * run finishes.
 */
#include "report/result_file_reporter.hpp"

#include <utility>

#include "gild/error.hpp"
#include "report/reporters.hpp"
#include "report/sink.hpp"
#include "result_files.hpp"

namespace gild {
namespace {

// The console's line for the warning, as its own line in the file.
std::string long_running_warning(const CaseEntry& entry) {
  return "test " + std::string(entry.name) + " has been running for over 60 seconds\n";
}

}  // namespace

ResultFileReporter::ResultFileReporter(std::unique_ptr<Reporter> console, const RunSettings& settings)
    : console_(std::move(console)), junit_file_(settings.junit_file), warnings_file_(settings.warnings_file) {
  // junit_ is set exactly when junit_file_ is, and run_finished relies on this when it
  // dereferences the file after testing only the reporter. The sink keeps writing into document_,
  // which must therefore outlive it.
  if (junit_file_) junit_ = make_junit_reporter(ConsoleSink::memory(document_));
}

std::error_code ResultFileReporter::listing_started() { return console_->listing_started(); }

std::error_code ResultFileReporter::test_listed(const TestEntry& entry, std::string_view kind_word) {
  return console_->test_listed(entry, kind_word);
}

std::error_code ResultFileReporter::listing_finished(const ListingTally& tally) {
  return console_->listing_finished(tally);
}

std::error_code ResultFileReporter::run_started(std::size_t test_count,
                                                std::optional<std::uint64_t> shuffle_seed) {
  if (const std::error_code error = console_->run_started(test_count, shuffle_seed)) return error;
  return junit_ ? junit_->run_started(test_count, shuffle_seed) : std::error_code{};
}

std::error_code ResultFileReporter::test_started(const CaseEntry& entry) {
  if (const std::error_code error = console_->test_started(entry)) return error;
  return junit_ ? junit_->test_started(entry) : std::error_code{};
}

std::error_code ResultFileReporter::test_timeout(const CaseEntry& entry) {
  if (const std::error_code error = console_->test_timeout(entry)) return error;
  if (junit_) {
    if (const std::error_code error = junit_->test_timeout(entry)) return error;
  }
  // The warning is appended as soon as the case runs late, not saved for the end. A failed append
  // is noted and the call still succeeds.
  if (warnings_file_)
    note(*warnings_file_, append_to_file(warnings_file_->path, long_running_warning(entry)));
  return {};
}

std::error_code ResultFileReporter::test_finished(const FinishedTest& finished, const RunTally& tally) {
  if (const std::error_code error = console_->test_finished(finished, tally)) return error;
  return junit_ ? junit_->test_finished(finished, tally) : std::error_code{};
}

Expected<bool> ResultFileReporter::run_finished(const RunTally& tally) {
  Expected<bool> verdict = console_->run_finished(tally);
  // A console error leaves the JUnit file unwritten. Without a JUnit reporter the console's
  // verdict is already the answer.
  if (!verdict || !junit_) return verdict;
  // Only an error matters here; the JUnit reporter's own verdict is dropped in favour of the
  // console's. The document is complete once this call succeeds, so the file must be replaced
  // after it.
  if (Expected<bool> document_done = junit_->run_finished(tally); !document_done) {
    return document_done.error();
  }
  note(*junit_file_, replace_file(junit_file_->path, document_));
  return verdict;
}

// An empty error code means success and changes nothing. If the warnings file fails first and the
// JUnit file later, the text keeps naming the warnings file.
void ResultFileReporter::note(const ResultFile& file, std::error_code error) {
  if (error && !file_error_) file_error_ = result_file_text(file) + ": " + describe_error(error);
}

bool writes_result_files(const RunSettings& settings) {
  return settings.junit_file.has_value() || settings.warnings_file.has_value();
}

}  // namespace gild
