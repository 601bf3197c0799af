#pragma once
// What run_main checks of the registered cases (gild/registration.hpp).

#include <functional>
#include <optional>
#include <span>
#include <string>

#include "gild/entry.hpp"
#include "gild/registration.hpp"
#include "process/error_line.hpp"

namespace gild {

// The stop "two cases are named "x": at a.cpp:3:11 and at b.cpp:7:11" for the
// first name that two entries of a table sorted by name share.
std::optional<RunStop> duplicate_name_error(std::span<const TestEntry> sorted);

// A warning line for each registered entry that the table leaves out.
std::string forgotten_cases_warning(std::span<const TestEntry> registered, std::span<const TestEntry> table);

// Writes the duplicate-name error and gives the exit status 101, if any.
std::optional<int> refuse_duplicates(std::span<const TestEntry> sorted);

// Writes the warnings about registered cases that `table` leaves out, unless
// `stay_quiet()`, which is asked only when there is a warning to write.
void warn_of_forgotten_cases(std::span<const TestEntry> table, const std::function<bool()>& stay_quiet);

}  // namespace gild
