/*
 * Writes one line of text for each finished case or listed entry straight to an open file
 * descriptor. make_log_file_reporter opens the file and gives the descriptor to the reporter,
 * whose two event methods build a line with log_line or listing_log_line and pass it to write. The
 * outcome's words come first in a finished case's line, then its name, then the time if one was
 * measured.
 */
#include "report/log_file.hpp"

#include <fcntl.h>

#include <utility>

#include "gild/file_io.hpp"
#include "gild/unique_fd.hpp"
#include "report/console_text.hpp"
#include "report/result_files.hpp"

namespace gild {
namespace {

std::string outcome_word(const FinishedTest& record) {
  const TestOutcome& outcome = record.outcome;
  switch (outcome.kind) {
    case OutcomeKind::Passed: return "ok";
    case OutcomeKind::Failed: return "failed";
    case OutcomeKind::FailedWithMessage: return "failed: " + outcome.message;
    case OutcomeKind::Ignored:
      if (const auto message = ignore_reason(record.entry, outcome))
        return "ignored: " + std::string(*message);
      return "ignored";
    case OutcomeKind::Benchmarked:
      return outcome.samples ? bench_samples_text(*outcome.samples) : std::string();
    case OutcomeKind::TimeLimitExceeded: return "failed (time limit exceeded)";
  }
  return {};
}

class LogFileReporter final : public ResultFileReporter {
 public:
  LogFileReporter(ResultFile file, UniqueFd descriptor) noexcept
      : file_(std::move(file)), descriptor_(std::move(descriptor)) {}

  std::error_code test_listed(const TestEntry& entry, std::string_view kind_word) override {
    return write(listing_log_line(entry, kind_word));
  }

  std::error_code test_finished(const FinishedTest& finished, const RunTally& /*tally*/) override {
    return write(log_line(finished));
  }

 private:
  std::error_code write(std::string_view line) {
    // The result goes to note whether or not the write failed, and is also returned so that the
    // caller can stop.
    const std::error_code error = write_all(descriptor_.get(), line);
    note(file_, error);
    return error;
  }

  ResultFile file_;
  UniqueFd descriptor_;
};

}  // namespace

// A passed case named a::b without a measured time gives "ok a::b"; a measured one adds its time
// in angle brackets after the name.
std::string log_line(const FinishedTest& record) {
  std::string line = outcome_word(record);
  line += ' ';
  line += record.entry.name;
  if (record.exec_time) {
    line += " <";
    line += case_duration_text(*record.exec_time);
    line += '>';
  }
  line += '\n';
  return line;
}

std::string listing_log_line(const TestEntry& entry, std::string_view kind_word) {
  std::string line(kind_word);
  line += ' ';
  line += entry.name;
  line += '\n';
  return line;
}

Expected<std::unique_ptr<ResultFileReporter>> make_log_file_reporter(const ResultFile& file) {
  Expected<UniqueFd> descriptor = open_result_file(file.path, O_CREAT | O_TRUNC);
  // When the file cannot be opened the caller gets the error and no reporter is made.
  if (!descriptor) return descriptor.error();
  return std::unique_ptr<ResultFileReporter>(
      std::make_unique<LogFileReporter>(file, std::move(descriptor).value()));
}

}  // namespace gild
