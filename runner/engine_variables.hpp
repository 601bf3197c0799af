#pragma once
// What a test engine (Bazel, a CI job matrix) tells a run through the
// environment, on top of what the command line decided: the shard to run,
// where to put the JUnit document and the long-running warnings, and a name
// filter.

#include <string_view>

#include "environment.hpp"
#include "gild/expected.hpp"
#include "settings.hpp"
#include "shard.hpp"

namespace gild {

// The JUnit document of the run, in addition to the console report.
inline constexpr std::string_view junit_file_variable = "GILD_JUNIT_FILE";
// Bazel's name for the same; GILD_JUNIT_FILE wins when both are set.
inline constexpr std::string_view xml_output_variable = "XML_OUTPUT_FILE";
inline constexpr std::string_view warnings_file_variable = "TEST_WARNINGS_OUTPUT_FILE";
// Exists while the runner runs, so the engine can tell a suite that ended
// early (exit() in a case, a crash) from one that finished.
inline constexpr std::string_view premature_exit_variable = "TEST_PREMATURE_EXIT_FILE";
// `bazel test --test_filter=...`: one name filter when the command line has none.
inline constexpr std::string_view test_filter_variable = "TESTBRIDGE_TEST_ONLY";

// `settings` with the engine's variables applied, or the first bad value.
// Empty file names count as unset, and so does an empty filter.
Expected<RunSettings, EnvironmentProblem> add_engine_variables(RunSettings settings, const EnvLookup& env);

// The same for run_main: a bad value fails on the main thread (status 101)
// before anything is written.
RunSettings with_engine_variables(RunSettings settings, const EnvLookup& env);

}  // namespace gild
