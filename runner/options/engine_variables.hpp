#pragma once
// What a test engine (Bazel, a CI job matrix) tells a run through the
// environment, on top of what the command line decided: the shard to run,
// where to put the JUnit document and the long-running warnings, and a name
// filter.

#include <string_view>

#include "gild/expected.hpp"
#include "options/environment.hpp"
#include "options/settings.hpp"
#include "options/shard.hpp"
#include "options/variables.hpp"

namespace gild {

// `settings` with the engine's variables applied, or the first bad value.
// Empty file names count as unset, and so does an empty filter.
Expected<RunSettings, EnvironmentProblem> add_engine_variables(RunSettings settings, const EnvLookup& env);

// The same for run_main: a bad value fails on the main thread (status 101)
// before anything is written.
RunSettings with_engine_variables(RunSettings settings, const EnvLookup& env);

}  // namespace gild
