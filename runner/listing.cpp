/*
 * Lists the selected cases on the console and, when a log file is set, writes one line per case
 * there too. The reporter is told of the start, each entry and the final tally, in that order. The
 * first error from the log, the status file or the reporter ends the listing and is returned, so
 * the tally is reported after a complete pass.
 */
#include <optional>
#include <string>
#include <utility>

#include "execution.hpp"
#include "failure_report.hpp"
#include "log_file.hpp"
#include "shard.hpp"

namespace gild {

std::error_code list_console(const RunSettings& settings, std::span<const TestEntry> entries) {
  std::unique_ptr<Reporter> reporter = make_listing_reporter(settings, ConsoleSink::plain_standard_output());
  if (!reporter) fail_on_main_thread("internal error: no reporter for the chosen format");

  std::optional<LogFile> log;
  if (settings.log_file) {
    Expected<LogFile> created = LogFile::create(*settings.log_file);
    if (!created) return created.error();
    log.emplace(std::move(created).value());
  }
  if (settings.shard) {
    if (const std::error_code error = touch_status_file(*settings.shard)) return error;
  }
  if (const std::error_code error = reporter->listing_started()) return error;

  ListingTally tally;
  for (const TestEntry& entry : select_entries(settings, entries)) {
    const bool benchmark = entry.run.is_benchmark();
    const std::string_view kind_word = benchmark ? "benchmark" : "test";
    // An ignored entry counts twice: two tests, one of them ignored, give tests 2 and ignored 1.
    ++(benchmark ? tally.benchmarks : tally.tests);
    if (entry.ignore) ++tally.ignored;
    if (const std::error_code error = reporter->test_listed(entry, kind_word)) return error;
    if (log) {
      std::string line(kind_word);
      line += ' ';
      line += entry.name;
      line += '\n';
      if (const std::error_code error = log->write(line)) return error;
    }
  }
  return reporter->listing_finished(tally);
}

}  // namespace gild
