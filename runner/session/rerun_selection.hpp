#pragma once
// GILD_RERUN_FAILED, before the run: the file that the last run left its
// failed cases in. Missing, it changes nothing; present, even empty, the run
// takes only the cases it names (one name a line) that the filters and the
// shards also select. After the run the file holds this run's failed cases
// (report/rerun_file.hpp writes it).

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "gild/entry.hpp"
#include "gild/expected.hpp"
#include "options/settings.hpp"
#include "process/error_line.hpp"

namespace gild {

// The names of the file's lines, sorted, without duplicates; empty lines
// and a carriage return at a line's end are dropped.
std::vector<std::string> rerun_names(std::string_view content);

// `settings` with the names of its rerun file when the file exists; as they
// are without one. A file that exists but cannot be read is the stop.
Expected<RunSettings, RunStop> with_rerun_names(const RunSettings& settings);

// "warning: GILD_RERUN_FAILED <path> names no case that this run selects\n"
// when the file was read and the selection is empty; none otherwise.
std::optional<std::string> empty_rerun_warning(const RunSettings& settings,
                                               std::span<const TestEntry> entries);

}  // namespace gild
