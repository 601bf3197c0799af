/*
 * Turns the failed checks of a finished case into GitHub workflow commands on standard error. The
 * reporter passes over cases that did not fail, takes places and messages from check_failures, and
 * joins their lines into one buffer before writing.
 */
#include "report/annotations.hpp"

#include <unistd.h>

#include "gild/file_io.hpp"

namespace gild {
namespace {

// A single pass, so the percent signs it adds are not escaped again: "50%\n" becomes "50%25%0A".
// As a property, "a:b,c" becomes "a%3Ab%2Cc".
std::string escaped(std::string_view text, bool property) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '%': out += "%25"; break;
      case '\r': out += "%0D"; break;
      case '\n': out += "%0A"; break;
      case ':': out += property ? "%3A" : ":"; break;
      case ',': out += property ? "%2C" : ","; break;
      default: out += c;
    }
  }
  return out;
}

class GithubAnnotationsReporter final : public Reporter {
 public:
  // Standard error is the runner's own channel: a failed write there is
  // nothing the run can report, and does not end it.
  std::error_code test_finished(const FinishedTest& finished, const RunTally& /*tally*/) override {
    if (!finished.outcome.is_failure()) return {};
    std::string lines;
    for (const CheckFailure& failure :
         check_failures(finished.entry, finished.outcome, finished.captured_output)) {
      lines += github_error_line(finished.entry.name, failure);
    }
    (void)detail::write_all(STDERR_FILENO, lines);
    return {};
  }
};

}  // namespace

std::string workflow_data_text(std::string_view text) { return escaped(text, false); }

std::string workflow_property_text(std::string_view text) { return escaped(text, true); }

std::string github_error_line(std::string_view case_name, const CheckFailure& failure) {
  std::string line = "::error file=";
  // Properties are parted by commas and closed by "::", so a raw comma or colon in a path or case
  // name could end the value early. The message comes last and needs neither escaped.
  line += workflow_property_text(failure.file);
  line += ",line=";
  line += std::to_string(failure.line);
  line += ",col=";
  line += std::to_string(failure.column);
  line += ",title=";
  line += workflow_property_text(case_name);
  line += "::";
  line += workflow_data_text(failure.message);
  line += '\n';
  return line;
}

std::unique_ptr<Reporter> make_github_annotations_reporter() {
  return std::make_unique<GithubAnnotationsReporter>();
}

}  // namespace gild
