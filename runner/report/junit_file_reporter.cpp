// The JUnit document of a result file (GILD_JUNIT_FILE, XML_OUTPUT_FILE),
// for the CI tools that read it: unlike the document `--format junit`
// prints, each failure carries its first line as its message and its whole
// text as its body, every case its real time, each ignored case an element
// with its reason, the suite the executable's name, and a case's class and
// name come from its last group separator outside template arguments. It
// is replaced whole after every round, so a reader never sees half of one.

#include <chrono>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "report/check_failures.hpp"
#include "report/group_names.hpp"
#include "report/json_text.hpp"
#include "report/result_file_reporters.hpp"
#include "report/result_files.hpp"
#include "report/xml_text.hpp"

namespace gild {
namespace {

using Clock = std::chrono::steady_clock;

struct Record {
  CaseEntry entry;
  TestOutcome outcome;
  Duration time{};
  std::string output;  // kept only where the document shows it
};

class JunitFileReporter final : public ResultFileReporter {
 public:
  JunitFileReporter(ResultFile file, std::string suite_name)
      : file_(std::move(file)), suite_name_(std::move(suite_name)) {}

  std::error_code begin_round(std::size_t round) override {
    round_ = round;
    return {};
  }

  std::error_code test_started(const CaseEntry& entry) override {
    started_[std::string(entry.name)] = Clock::now();
    return {};
  }

  std::error_code test_finished(const FinishedTest& finished, const RunTally& tally) override {
    const OutcomeKind kind = finished.outcome.kind;
    Record record{finished.entry, finished.outcome, finished.exec_time.value_or(Duration::zero()), {}};
    // The time the case measured, else the time from its start to its report.
    if (const auto start = started_.find(std::string(finished.entry.name)); start != started_.end()) {
      if (!finished.exec_time)
        record.time = std::chrono::duration_cast<Duration>(Clock::now() - start->second);
      started_.erase(start);
    }
    const bool shown = kind != OutcomeKind::Passed || tally.show_output;
    if (shown && kind != OutcomeKind::TimeLimitExceeded) record.output = finished.captured_output;
    records_.push_back(std::move(record));
    return {};
  }

  Expected<bool> run_finished(const RunTally& tally) override {
    append_suite(tally);
    records_.clear();
    std::string document = R"(<?xml version="1.0" encoding="UTF-8"?><testsuites>)";
    document += suites_;
    document += "</testsuites>\n";
    note(file_, replace_file(file_.path, document));
    return tally.failed == 0;
  }

 private:
  void append_suite(const RunTally& tally) {
    const std::string name = xml_attribute_text(suite_name_);
    suites_ += R"(<testsuite name=")" + name + R"(" package=")" + name + R"(" id=")" +
               std::to_string(round_) + R"(" errors="0" failures=")" + std::to_string(tally.failed) +
               R"(" tests=")" + std::to_string(tally.total) + R"(" skipped=")" +
               std::to_string(tally.ignored) + R"(" time=")" +
               float_seconds_text(tally.exec_time.value_or(Duration::zero())) + R"(">)";
    for (const Record& record : records_) append_testcase(record);
    suites_ += "<system-out/><system-err/></testsuite>";
  }

  JunitNames names_of(const CaseEntry& entry) const {
    switch (entry.test_kind) {
      case TestKind::Unit:
      case TestKind::Integration: {
        const GroupSplit split = entry.group_length != 0 && entry.group_length + 2 <= entry.name.size()
                                     ? GroupSplit{entry.name.substr(0, entry.group_length),
                                                  entry.name.substr(entry.group_length + 2)}
                                     : split_at_last_group(entry.name);
        return {std::string(split.group.empty() ? std::string_view(suite_name_) : split.group),
                std::string(split.name)};
      }
      case TestKind::DocExample:
      case TestKind::Unknown: break;
    }
    return junit_names(entry);
  }

  void append_testcase(const Record& record) {
    const JunitNames names = names_of(record.entry);
    std::string& out = suites_;
    const std::string classname = xml_attribute_text(names.classname);
    const std::string name = xml_attribute_text(names.name);
    // A benchmark's class says what it is; its time is the real one too.
    if (record.outcome.kind == OutcomeKind::Benchmarked) {
      out += R"(<testcase classname="benchmark::)" + classname + R"(" name=")" + name + R"(" time=")" +
             float_seconds_text(record.time) + R"("/>)";
      return;
    }
    out += R"(<testcase classname=")" + classname + R"(" name=")" + name + R"(" time=")" +
           float_seconds_text(record.time) + "\"";
    if (record.outcome.kind == OutcomeKind::Passed && record.output.empty()) {
      out += "/>";
      return;
    }
    out += '>';
    switch (record.outcome.kind) {
      case OutcomeKind::Passed: break;
      case OutcomeKind::Ignored: {
        const std::optional<std::string_view> reason = ignore_reason(record.entry, record.outcome);
        out += R"(<skipped message=")" + xml_attribute_text(reason.value_or("ignored")) + R"("/>)";
        break;
      }
      case OutcomeKind::Failed:
      case OutcomeKind::FailedWithMessage:
      case OutcomeKind::TimeLimitExceeded: {
        const std::vector<CheckFailure> failures =
            check_failures(record.entry, record.outcome, record.output);
        const bool timeout = record.outcome.kind == OutcomeKind::TimeLimitExceeded;
        out += R"(<failure message=")" + xml_attribute_text(first_line(failures.front().message)) +
               R"(" type=")" + (timeout ? "timeout" : "assert") + R"(">)" +
               to_cdata(check_failures_text(failures)) + "</failure>";
        break;
      }
      case OutcomeKind::Benchmarked: break;
    }
    if (!record.output.empty()) out += "<system-out>" + to_cdata(record.output) + "</system-out>";
    out += "</testcase>";
  }

  ResultFile file_;
  std::string suite_name_;
  std::size_t round_ = 0;
  std::unordered_map<std::string, Clock::time_point> started_;
  std::vector<Record> records_;  // this round's, in completion order
  std::string suites_;           // the finished rounds' <testsuite> elements
};

}  // namespace

std::unique_ptr<ResultFileReporter> make_junit_file_reporter(const ResultFile& file, std::string suite_name) {
  return std::make_unique<JunitFileReporter>(file, std::move(suite_name));
}

}  // namespace gild
