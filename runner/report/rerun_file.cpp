/*
 * Gathers the names of a finished run's failed cases from its tally, sorts them and makes them the
 * whole content of one file when the run ends.
 */
#include "report/rerun_file.hpp"

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

#include "report/result_files.hpp"

namespace gild {
namespace {

class RerunFileReporter final : public ResultFileReporter {
 public:
  explicit RerunFileReporter(ResultFile file) : file_(std::move(file)) {}

  Expected<bool> run_finished(const RunTally& tally) override {
    // A failed write is only noted for file_error(); the verdict below depends on the tally alone.
    note(file_, replace_file(file_.path, failed_case_lines(tally)));
    return tally.failed == 0;
  }

 private:
  ResultFile file_;
};

}  // namespace

std::string failed_case_lines(const RunTally& tally) {
  std::vector<std::string_view> names;
  names.reserve(tally.failures.size() + tally.time_failures.size());
  for (const std::vector<CaseOutput>* list : {&tally.failures, &tally.time_failures}) {
    for (const CaseOutput& failed : *list) names.push_back(failed.entry.name);
  }
  // The two lists were gathered one after the other: failures b, c and time failure a become a, b,
  // c.
  std::sort(names.begin(), names.end());
  std::string lines;
  for (const std::string_view name : names) {
    lines += name;
    lines += '\n';
  }
  return lines;
}

std::unique_ptr<ResultFileReporter> make_rerun_file_reporter(const ResultFile& file) {
  return std::make_unique<RerunFileReporter>(file);
}

}  // namespace gild
