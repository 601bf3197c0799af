/*
 * Narrows a run to the cases named in a file, one per line. with_rerun_names puts the names into a
 * copy of the settings, and empty_rerun_warning checks whether they leave anything selected.
 */
#include "session/rerun_selection.hpp"

#include <algorithm>
#include <cerrno>
#include <utility>

#include "gild/error.hpp"
#include "gild/file_io.hpp"
#include "options/selection.hpp"

namespace gild {

// Gives sorted names without duplicates or blank lines: "b\r\n\na\nb" becomes "a", "b". A last
// line without a newline counts too.
std::vector<std::string> rerun_names(std::string_view content) {
  std::vector<std::string> names;
  while (!content.empty()) {
    const std::size_t end = content.find('\n');
    std::string_view line = content.substr(0, end);
    content = end == std::string_view::npos ? std::string_view() : content.substr(end + 1);
    // A file edited on Windows still names its cases.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (!line.empty()) names.emplace_back(line);
  }
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

Expected<RunSettings, RunStop> with_rerun_names(const RunSettings& settings) {
  if (!settings.rerun_failed_file) return settings;
  Expected<std::string> content = detail::read_whole_file(settings.rerun_failed_file->path);
  if (!content) {
    // A missing file is the first run's: everything the selection takes runs.
    if (content.error() == std::errc::no_such_file_or_directory) return settings;
    return RunStop{"io error when reading the cases to rerun: " +
                   result_file_text(*settings.rerun_failed_file) + ": " + describe_error(content.error())};
  }
  RunSettings rerun = settings;
  // An empty file still sets rerun_only, to an empty list, whereas a missing file leaves it as it
  // was.
  rerun.rerun_only = rerun_names(*content);
  return rerun;
}

std::optional<std::string> empty_rerun_warning(const RunSettings& settings,
                                               std::span<const TestEntry> entries) {
  // rerun_failed_file is read below without a check, so rerun_only must not be set without it.
  if (!settings.rerun_only || !select_entries(settings, entries).empty()) return std::nullopt;
  return "warning: " + result_file_text(*settings.rerun_failed_file) +
         " names no case that this run selects\n";
}

}  // namespace gild
