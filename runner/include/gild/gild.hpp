#pragma once
// The gild runner. A test executable defines its cases with GILD_TEST and the
// other macros of gild/test.hpp, which register them, and ends main with
// `return gild::run_main(argc, argv);`; or it makes a constant table of them
// with gild::table (or writes TestEntry rows by hand) and ends main with
// `return gild::run_main(argc, argv, {.table = table});` (run_options.hpp).
// Files that only define cases include gild/test.hpp, which costs far less to
// compile.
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
#include "gild/death_checks.hpp"
#include "gild/entry.hpp"
#include "gild/error.hpp"
#include "gild/expected.hpp"
#include "gild/run_options.hpp"
#include "gild/table.hpp"
#include "gild/test.hpp"

namespace gild {

// Every registered case (registration.hpp), sorted by name: for a suite that
// joins them with tables of its own.
std::vector<TestEntry> registered_cases();

// Replaced, for one release: each forwards to the call its message names,
// and behaves as it did.
[[deprecated("use gild::run_main(argc, argv, {.table = entries})")]] int run_main(
    std::span<const TestEntry> entries, int argc, const char* const* argv);
[[deprecated("use gild::run_main_from_cmdline({.table = entries})")]] int run_main(
    std::span<const TestEntry> entries);
[[deprecated("use gild::run_main(argc, argv, {.table = entries}) with main's own arguments")]] int run_main(
    std::span<const TestEntry> entries, const std::vector<std::string>& args);
[[deprecated("use gild::run_main(argc, argv, {.isolation = ..., .table = entries})")]] int run_main(
    std::span<const TestEntry> entries, int argc, const char* const* argv, const RunOptions& options);

}  // namespace gild
