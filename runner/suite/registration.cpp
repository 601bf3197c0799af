// The process-wide list of registered cases and what run_main makes of it:
// one table sorted by name, refused when two cases share a name; and, for a
// suite that gives its own table, the registered cases that table leaves out.

#include "suite/registry_checks.hpp"

#include <algorithm>
#include <string>
#include <tuple>

#include "gild/debug_text.hpp"
#include "gild/gild.hpp"
#include "process/error_line.hpp"
#include "process/exit_status.hpp"

namespace gild {
namespace detail {
namespace {

// Constant-initialised, so it is there before the first registration.
constinit const Registration* g_newest = nullptr;

}  // namespace

Registration::Registration(const TestEntry* entries, std::size_t count) noexcept
    : entries_(entries), count_(count), next_(g_newest) {
  g_newest = this;
}

const Registration* newest_registration() noexcept { return g_newest; }

}  // namespace detail

namespace {

std::string position_of(const TestEntry& entry) {
  return std::string(entry.source_path) + ":" + std::to_string(entry.start_line) + ":" +
         std::to_string(entry.start_col);
}

auto position_key(const TestEntry& entry) {
  return std::tuple(entry.name, entry.source_path, entry.start_line, entry.start_col);
}

}  // namespace

std::vector<TestEntry> registered_cases() {
  std::vector<TestEntry> entries;
  for (const detail::Registration* at = detail::newest_registration(); at != nullptr; at = at->next()) {
    entries.insert(entries.end(), at->entries(), at->entries() + at->count());
  }
  // Registered in the order the files were initialised; ties keep a fixed order.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const TestEntry& a, const TestEntry& b) { return position_key(a) < position_key(b); });
  return entries;
}

std::optional<RunStop> duplicate_name_error(std::span<const TestEntry> sorted) {
  const auto twin = std::adjacent_find(
      sorted.begin(), sorted.end(), [](const TestEntry& a, const TestEntry& b) { return a.name == b.name; });
  if (twin == sorted.end()) return std::nullopt;
  return RunStop{"two cases are named " + quoted_text(twin->name) + ": at " + position_of(*twin) +
                 " and at " + position_of(*(twin + 1))};
}

std::string forgotten_cases_warning(std::span<const TestEntry> registered, std::span<const TestEntry> table) {
  std::vector<decltype(position_key(TestEntry{}))> listed;
  listed.reserve(table.size());
  for (const TestEntry& entry : table) listed.push_back(position_key(entry));
  std::sort(listed.begin(), listed.end());
  std::string warning;
  for (const TestEntry& entry : registered) {
    if (std::binary_search(listed.begin(), listed.end(), position_key(entry))) continue;
    warning += "warning: the case " + quoted_text(entry.name) + " at " + position_of(entry) +
               " is in none of the tables given to gild::run_main; it does not run\n";
  }
  return warning;
}

std::optional<int> refuse_duplicates(std::span<const TestEntry> sorted) {
  if (const std::optional<RunStop> stop = duplicate_name_error(sorted)) return stop_run(*stop);
  return std::nullopt;
}

void warn_of_forgotten_cases(std::span<const TestEntry> table, const std::function<bool()>& stay_quiet) {
  const std::vector<TestEntry> registered = registered_cases();
  if (registered.empty()) return;
  const std::string warning = forgotten_cases_warning(registered, table);
  if (!warning.empty() && !stay_quiet()) write_stderr_lines(warning);
}

}  // namespace gild
