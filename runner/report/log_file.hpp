#pragma once
// The results log of `--logfile`: one line per finished or listed case. It is
// one of the run's outputs behind the fan-out reporter (run_reporters.hpp),
// which puts it where its line goes: in a run before the report's own
// test_finished, so that a write error ends the handling of the case before
// the report hears of it; in a listing after the report's test_listed.

#include <memory>
#include <string>
#include <string_view>

#include "case/outcome.hpp"
#include "gild/entry.hpp"
#include "gild/expected.hpp"
#include "options/settings.hpp"
#include "report/result_file_reporters.hpp"

namespace gild {

// The line of a finished case, newline included:
// "<outcome word> <name>[ <time>]".
std::string log_line(const FinishedTest& record);

// The line of a listed entry: "<kind word> <name>\n".
std::string listing_log_line(const TestEntry& entry, std::string_view kind_word);

// Creates the file, truncating an existing one (a regular file only), and
// the reporter that writes its lines, each whole and unbuffered, so that a
// line is on disk when its case ends. A write that fails is the error of the
// operation, which ends the run or the listing, and the reporter's
// file_error names the file.
Expected<std::unique_ptr<ResultFileReporter>> make_log_file_reporter(const ResultFile& file);

}  // namespace gild
