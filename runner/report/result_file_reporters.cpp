#include "report/result_file_reporters.hpp"

#include <utility>

#include "report/console_text.hpp"
#include "report/reporters.hpp"
#include "report/result_files.hpp"
#include "report/sink.hpp"

namespace gild {
namespace {

// The document of a JUnit reporter fed the same events, written whole at
// the end, so that a reader never sees half of one.
class JunitFileReporter final : public ResultFileReporter {
 public:
  explicit JunitFileReporter(ResultFile file)
      : file_(std::move(file)), junit_(make_junit_reporter(ConsoleSink::memory(document_))) {}

  std::error_code run_started(std::size_t test_count, std::optional<std::uint64_t> shuffle_seed) override {
    return junit_->run_started(test_count, shuffle_seed);
  }

  Expected<bool> run_finished(const RunTally& tally) override {
    Expected<bool> verdict = junit_->run_finished(tally);
    if (!verdict) return verdict;
    note(file_, replace_file(file_.path, document_));
    return verdict;
  }

  bool reads_every_case() const override { return true; }

 private:
  ResultFile file_;
  std::string document_;  // the JUnit reporter's sink writes here, so it is declared first
  std::unique_ptr<Reporter> junit_;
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

std::unique_ptr<ResultFileReporter> make_junit_file_reporter(const ResultFile& file) {
  return std::make_unique<JunitFileReporter>(file);
}

std::unique_ptr<ResultFileReporter> make_warnings_file_reporter(const ResultFile& file) {
  return std::make_unique<WarningsFileReporter>(file);
}

}  // namespace gild
