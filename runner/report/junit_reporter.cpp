// The JUnit XML document: the declaration when the run starts, everything
// else once the run has finished, all on one line. A repeated run stays one
// document: the declaration and <testsuites> open it in the first round,
// each round adds its <testsuite> (its id the round's), and the end of the
// rounds closes it.

#include <memory>
#include <string>

#include "report/json_text.hpp"
#include "report/reporters.hpp"
#include "report/xml_text.hpp"

namespace gild {
namespace {

class JunitReporter final : public Reporter {
 public:
  explicit JunitReporter(ConsoleSink sink) : sink_(std::move(sink)) {}

  std::error_code run_started(std::size_t, std::optional<std::uint64_t>) override {
    if (round_.value_or(0) == 0) write_piece(R"(<?xml version="1.0" encoding="UTF-8"?>)");
    return sink_.flush();
  }

  std::error_code begin_round(std::size_t round) override {
    round_ = round;
    return {};
  }

  std::error_code end_rounds() override {
    write_piece("</testsuites>");
    sink_.write("\n");
    return sink_.flush();
  }

  // The cases come from the tally, which keeps them in completion order.
  bool reads_every_case() const override { return true; }

  // The cases come from the tally, which keeps them in completion order.
  Expected<bool> run_finished(const RunTally& tally) override {
    write_document_body(tally);
    if (const std::error_code error = sink_.flush()) return error;
    return tally.failed == 0;
  }

 private:
  void write_document_body(const RunTally& tally) {
    const std::string suite = R"(<testsuite name="test" package="test" id=")" +
                              std::to_string(round_.value_or(0)) + R"(" errors="0" failures=")" +
                              std::to_string(tally.failed) + R"(" tests=")" + std::to_string(tally.total) +
                              R"(" skipped=")" + std::to_string(tally.ignored) + R"(" >)";
    if (round_.value_or(0) == 0) write_piece("<testsuites>");
    write_piece(suite);
    for (const RunTally::Completed& completed : tally.completed) {
      write_testcase(tally.case_at(completed), tally.show_output);
    }
    for (const std::string_view piece : {"<system-out/>", "<system-err/>", "</testsuite>"}) {
      write_piece(piece);
    }
    // A repeated run's document ends with its rounds.
    if (round_) return;
    write_piece("</testsuites>");
    sink_.write("\n");
  }

  void write_testcase(const CaseOutput& record, bool show_output) {
    const JunitNames names = junit_names(record.entry);
    const std::string start = R"(<testcase classname=")" + xml_attribute_text(names.classname) +
                              R"(" name=")" + xml_attribute_text(names.name) + R"(" time=")" +
                              float_seconds_text(record.exec_time.value_or(Duration::zero())) + "\"";
    const bool has_output = !record.output.empty();
    switch (record.outcome.kind) {
      case OutcomeKind::Passed:
        if (has_output && show_output) {
          write_pieces({start, "><system-out>", to_cdata(record.output), "</system-out>", "</testcase>"});
        } else {
          write_pieces({start, "/>"});
        }
        return;
      case OutcomeKind::Failed: write_failed(start, R"(<failure type="assert"/>)", record.output); return;
      case OutcomeKind::FailedWithMessage:
        write_failed(
            start,
            R"(<failure message=")" + xml_attribute_text(record.outcome.message) + R"(" type="assert"/>)",
            record.output);
        return;
      case OutcomeKind::TimeLimitExceeded:
        write_pieces({start + ">", R"(<failure type="timeout"/>)", "</testcase>"});
        return;
      case OutcomeKind::Ignored:
        // An entry ignored by its marking is left out, as it always was; a
        // case that skipped itself as it ran is there, with its reason.
        if (!record.outcome.message.empty()) {
          write_pieces({start + ">",
                        R"(<skipped message=")" + xml_attribute_text(record.outcome.message) + R"("/>)",
                        "</testcase>"});
        }
        return;
      case OutcomeKind::Benchmarked: {
        const double sum = record.outcome.samples ? record.outcome.samples->sum_ns : 0.0;
        write_piece(R"(<testcase classname="benchmark::)" + xml_attribute_text(names.classname) +
                    R"(" name=")" + xml_attribute_text(names.name) + R"(" time=")" + float_text(sum) +
                    R"(" />)");
        return;
      }
    }
  }

  // Expects the unclosed start tag and a complete failure element. The system-out element is left
  // out when there is no output, so none is ever empty here.
  void write_failed(const std::string& start, const std::string& failure, std::string_view output) {
    if (output.empty()) {
      write_pieces({start + ">", failure, "</testcase>"});
    } else {
      write_pieces({start + ">", failure, "<system-out>", to_cdata(output), "</system-out>", "</testcase>"});
    }
  }

  void write_pieces(std::initializer_list<std::string> pieces) {
    for (const std::string& piece : pieces) write_piece(piece);
  }

  // No piece holds a line feed: the document is one line until its end.
  void write_piece(std::string_view piece) { sink_.write(piece); }

  ConsoleSink sink_;
  std::optional<std::size_t> round_;  // set in a repeated run
};

}  // namespace

std::unique_ptr<Reporter> make_junit_reporter(ConsoleSink sink) {
  return std::make_unique<JunitReporter>(std::move(sink));
}

}  // namespace gild
