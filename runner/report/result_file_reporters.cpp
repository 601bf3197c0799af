#include "report/result_file_reporters.hpp"

#include <fcntl.h>

#include <string>
#include <utility>

#include "gild/file_io.hpp"
#include "gild/unique_fd.hpp"

#include "report/console_text.hpp"
#include "report/reporters.hpp"
#include "report/result_files.hpp"
#include "report/sink.hpp"

namespace gild {
namespace {

// The json stream of a result file, each event's line written to the file
// as the reporter makes it.
class JsonFileReporter final : public ResultFileReporter {
 public:
  JsonFileReporter(ResultFile file, detail::UniqueFd descriptor)
      : file_(std::move(file)), descriptor_(std::move(descriptor)),
        json_(make_json_reporter(ConsoleSink::memory(pending_), JsonStream::ResultFile)) {}

  std::error_code run_started(std::size_t test_count, std::optional<std::uint64_t> shuffle_seed) override {
    return pass_on(json_->run_started(test_count, shuffle_seed));
  }
  std::error_code test_started(const CaseEntry& entry) override {
    return pass_on(json_->test_started(entry));
  }
  std::error_code test_timeout(const CaseEntry& entry) override {
    return pass_on(json_->test_timeout(entry));
  }
  std::error_code test_finished(const FinishedTest& finished, const RunTally& tally) override {
    return pass_on(json_->test_finished(finished, tally));
  }
  Expected<bool> run_finished(const RunTally& tally) override {
    Expected<bool> verdict = json_->run_finished(tally);
    (void)pass_on({});
    return verdict;
  }

 private:
  // The file's error is kept for the end of the run, which goes on.
  std::error_code pass_on(std::error_code error) {
    if (!pending_.empty()) {
      if (!failed_) {
        const std::error_code written = detail::write_all(descriptor_.get(), pending_);
        note(file_, written);
        failed_ = static_cast<bool>(written);
      }
      pending_.clear();
    }
    return error;
  }

  ResultFile file_;
  detail::UniqueFd descriptor_;
  bool failed_ = false;
  std::string pending_;  // the json reporter's sink writes here, so it is declared first
  std::unique_ptr<Reporter> json_;
};

// The console's warning, as its own line in the file.
class WarningsFileReporter final : public ResultFileReporter {
 public:
  explicit WarningsFileReporter(ResultFile file) : file_(std::move(file)) {}

  std::error_code test_timeout(const CaseEntry& entry) override {
    note(file_, append_to_file(file_.path, long_running_text(entry.name)));
    return {};
  }

 private:
  ResultFile file_;
};

}  // namespace

void ResultFileReporter::note(const ResultFile& file, std::error_code error) {
  if (error && !file_error_) file_error_ = file_failure(file, error).text;
}

Expected<std::unique_ptr<ResultFileReporter>> make_json_file_reporter(const ResultFile& file) {
  Expected<detail::UniqueFd> descriptor = open_result_file(file.path, O_CREAT | O_TRUNC);
  if (!descriptor) return descriptor.error();
  return std::unique_ptr<ResultFileReporter>(
      std::make_unique<JsonFileReporter>(file, std::move(descriptor).value()));
}

std::unique_ptr<ResultFileReporter> make_warnings_file_reporter(const ResultFile& file) {
  return std::make_unique<WarningsFileReporter>(file);
}

}  // namespace gild
