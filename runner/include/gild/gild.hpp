#pragma once
// The gild runner. A test executable defines its cases with GILD_TEST and the
// other macros of gild/test.hpp, which register them, and ends main with
// `return gild::run_main(argc, argv);`; or it makes a constant table of them
// with gild::table (or writes TestEntry rows by hand) and ends main with
// `return gild::run_main(table, argc, argv);`. Files that only define cases
// include gild/test.hpp, which costs far less to compile.
//
// What a case prints through std::cout, std::cerr and std::clog is captured
// per case and shown only where the report asks for it. Output of the C
// streams (printf, puts) and writes straight to a file descriptor bypass the
// capture and reach the console as they happen, always before the runner's
// next line -- except with process isolation (run_options.hpp), where the
// case's process has its descriptors on the capture.

#include <span>
#include <string>
#include <vector>

#include "gild/checks.hpp"
#include "gild/cleanup.hpp"
#include "gild/entry.hpp"
#include "gild/error.hpp"
#include "gild/expected.hpp"
#include "gild/run_options.hpp"
#include "gild/table.hpp"
#include "gild/test.hpp"

namespace gild {

// Runs or lists the entries that main's arguments select and returns the
// exit status: 0 when everything passed, 101 otherwise.
int run_main(std::span<const TestEntry> entries, int argc, const char* const* argv);

// The same, reading the arguments from /proc/self/cmdline; when that cannot
// be read it writes an error line and returns 101 without running anything.
int run_main(std::span<const TestEntry> entries);

// The same with an explicit argument list, program name first.
int run_main(std::span<const TestEntry> entries, const std::vector<std::string>& args);

// The same with the suite's own defaults (run_options.hpp), which the
// environment overrides.
int run_main(std::span<const TestEntry> entries, int argc, const char* const* argv,
             const RunOptions& options);
// Every registered case, with the suite's own defaults.
int run_main(int argc, const char* const* argv, const RunOptions& options);

// Every registered case (registration.hpp), sorted by name: for a suite that
// joins them with tables of its own.
std::vector<TestEntry> registered_cases();

}  // namespace gild
