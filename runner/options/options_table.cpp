/*
 * Holds the single table that the help, the scanner and the validation all work from, with the
 * lookups over it. A row's position equals the number of its OptionId: option_row indexes by it,
 * and a compile-time check enforces it. The table has static storage, so the spans, references and
 * pointers handed out stay valid for the whole program.
 */
#include "options/options_table.hpp"

#include <array>

namespace gild {
namespace {

// Not shown to the user itself. It is the wording that both time descriptions must contain, kept
// apart so that the assertions below can check it once against the variable names.
constexpr std::string_view time_variables_lines =
    "`GILD_TEST_TIME_UNIT`, `GILD_TEST_TIME_INTEGRATION`\n"
    "and `GILD_TEST_TIME_DOCEXAMPLE` environment variables.\n";

// In the help each newline starts a new row, blank lines disappear, and lines longer than the
// description width are wrapped again. The line about milliseconds is one of those.
constexpr std::string_view report_time_description =
    "Show execution time of each test.\n"
    "\n"
    "Threshold values for colorized output can be configured via\n"
    "`GILD_TEST_TIME_UNIT`, `GILD_TEST_TIME_INTEGRATION`\n"
    "and `GILD_TEST_TIME_DOCEXAMPLE` environment variables.\n"
    "\n"
    "Expected format of environment variable is `VARIABLE=WARN_TIME,CRITICAL_TIME`.\n"
    "Durations must be specified in milliseconds, e.g. `500,2000` means that the warn time\n"
    "is 0.5 seconds, and the critical time is 2 seconds.\n"
    "\n"
    "Not available for --format=terse";

constexpr std::string_view ensure_time_description =
    "Treat excess of the test execution time limit as error.\n"
    "\n"
    "Threshold values for this option can be configured via\n"
    "`GILD_TEST_TIME_UNIT`, `GILD_TEST_TIME_INTEGRATION`\n"
    "and `GILD_TEST_TIME_DOCEXAMPLE` environment variables.\n"
    "\n"
    "Expected format of environment variable is `VARIABLE=WARN_TIME,CRITICAL_TIME`.\n"
    "\n"
    "`CRITICAL_TIME` here means the limit that should not be exceeded by test.";

// Both time options name the variables the parser reads.
static_assert(time_variables_lines.find(unit_time_variable) != std::string_view::npos);
static_assert(time_variables_lines.find(integration_time_variable) != std::string_view::npos);
static_assert(time_variables_lines.find(doc_example_time_variable) != std::string_view::npos);
// The match includes the line breaks, so rewrapping the passage in one description alone stops the
// build. Together with the checks above, this proves that both descriptions name all three
// variables.
static_assert(report_time_description.find(time_variables_lines) != std::string_view::npos);
static_assert(ensure_time_description.find(time_variables_lines) != std::string_view::npos);

using enum ArgumentKind;

// Rows stand in OptionId order, which is also the order of the help and of the search for repeats.
// A '\0' short name or an empty long name means that the option has none. The flag after the
// description decides whether the help lists the row; an unlisted one, such as nocapture, is still
// accepted on the command line. A new option needs its enumerator at the same position, and
// option_count must match.
constexpr std::array<OptionRow, option_count> option_rows{{
    {OptionId::IncludeIgnored, '\0', "include-ignored", None, "", "Run ignored and not ignored tests", true},
    {OptionId::Ignored, '\0', "ignored", None, "", "Run only ignored tests", true},
    {OptionId::ForceRunInProcess, '\0', "force-run-in-process", None, "",
     "Forces tests to run in-process when a failure ends the whole process instead of only the failing "
     "test",
     true},
    {OptionId::ExcludeShouldFail, '\0', "exclude-should-fail", None, "",
     "Excludes tests that are marked as expected to fail", true},
    {OptionId::Test, '\0', "test", None, "", "Run tests and not benchmarks", true},
    {OptionId::Bench, '\0', "bench", None, "", "Run benchmarks instead of tests", true},
    {OptionId::List, '\0', "list", None, "", "List all tests and benchmarks", true},
    {OptionId::FailFast, '\0', "fail-fast", None, "", "Don't start new tests after the first failure", true},
    {OptionId::Help, 'h', "help", None, "", "Display this message", true},
    {OptionId::Logfile, '\0', "logfile", Single, "PATH", "Write logs to the specified file (deprecated)",
     true},
    {OptionId::NoCapture, '\0', "no-capture", None, "",
     "don't capture stdout/stderr of each task, allow printing directly", true, no_capture_variable},
    {OptionId::TestThreads, '\0', "test-threads", Single, "n_threads",
     "Number of threads used for running tests in parallel", true, thread_count_variable},
    {OptionId::Skip, '\0', "skip", Repeated, "FILTER",
     "Skip tests whose names contain FILTER (this flag can be used multiple times)", true},
    {OptionId::Quiet, 'q', "quiet", None, "",
     "Display one character per test instead of one line. Alias to --format=terse", true},
    {OptionId::Exact, '\0', "exact", None, "", "Exactly match filters rather than by substring", true},
    {OptionId::Color, '\0', "color", Single, "auto|always|never",
     "Configure coloring of output:\n"
     "    auto   = colorize if stdout is a tty and tests are run on serially (default);\n"
     "    always = always colorize output;\n"
     "    never  = never colorize output;\n",
     true},
    {OptionId::Format, '\0', "format", Single, "pretty|terse|json|junit",
     "Configure formatting of output:\n"
     "    pretty = Print verbose output;\n"
     "    terse  = Display one character per test;\n"
     "    json   = Output a json document;\n"
     "    junit  = Output a JUnit document\n",
     true},
    {OptionId::ShowOutput, '\0', "show-output", None, "", "Show captured stdout of successful tests", true},
    {OptionId::Unstable, 'Z', "", Single, "unstable-options",
     "Enable flags that are only available when unstable features are allowed:\n"
     "    unstable-options = Allow use of experimental features",
     true},
    {OptionId::ReportTime, '\0', "report-time", None, "", report_time_description, true},
    {OptionId::EnsureTime, '\0', "ensure-time", None, "", ensure_time_description, true},
    {OptionId::Shuffle, '\0', "shuffle", None, "", "Run tests in random order", true, shuffle_variable},
    {OptionId::ShuffleSeed, '\0', "shuffle-seed", Single, "SEED",
     "Run tests in random order; seed the random number generator with SEED", true, shuffle_seed_variable},
    {OptionId::NoCaptureDeprecated, '\0', "nocapture", None, "", "Deprecated, use `--no-capture`", false,
     no_capture_variable},
}};

// Compares each row's id with its index, so the second row, Ignored, must have the value 1. It is
// constexpr so that the assertion below can evaluate it while compiling.
constexpr bool ids_follow_table_order() {
  for (std::size_t i = 0; i < option_rows.size(); ++i) {
    if (static_cast<std::size_t>(option_rows[i].id) != i) return false;
  }
  return true;
}
// Without this check a misplaced row would still compile. The scanner records under the row's own
// id while option_row goes by position, so messages would then name the wrong option.
static_assert(ids_follow_table_order());

}  // namespace

std::span<const OptionRow> option_table() { return option_rows; }

// There is no range check: `id` must be one of the enumerators that have a row.
const OptionRow& option_row(OptionId id) { return option_rows[static_cast<std::size_t>(id)]; }

// Compares whole names, case included, and accepts no abbreviations: "ignore" does not find
// "ignored". A null result means that the name is unknown.
const OptionRow* find_long_option(std::string_view name) {
  // The row for -Z has an empty long name, so without this test the argument `--=x` would be taken
  // for -Z.
  if (name.empty()) return nullptr;
  for (const OptionRow& row : option_rows) {
    if (row.long_name == name) return &row;
  }
  return nullptr;
}

const OptionRow* find_short_option(char name) {
  // Rows without a short name store '\0', so a NUL character in an argument would otherwise match
  // the first of them, include-ignored.
  if (name == '\0') return nullptr;
  for (const OptionRow& row : option_rows) {
    if (row.short_name == name) return &row;
  }
  return nullptr;
}

// The name for messages, without dashes. The long one is preferred however the user wrote it, so a
// repeated `-q` is reported as "quiet"; -Z, which has no long name, appears as "Z".
std::string option_display_name(const OptionRow& row) {
  if (!row.long_name.empty()) return std::string(row.long_name);
  return std::string(1, row.short_name);
}

}  // namespace gild
