#pragma once
// Everything a session needs decided before it acts, in one value: the
// settings of its run or listing, from the command line, the environment and
// the suite's own options; what to print before anything else; whether this
// process runs one isolated case for a run's process; and the stop, when
// something is wrong. settings_from is the one place a session's settings
// are made: it consults the variable table (variables.hpp) in a fixed order,
// so that the first bad value met is the one reported, and the session only
// acts on what it returns.
//
// The order, each step stopping the session when it fails: the arguments
// (readable, then valid UTF-8 each), the environment (valid UTF-8), the
// command line and the variables it reads (options.hpp), a test engine's
// variables (shards, result files, a filter), the tag expression, the thread
// count, the stack size and the terminal, isolation and the hard time limit,
// then the isolated case's request or, for a run's process, the result
// files' paths (result_paths.hpp). Help stops nothing: it is what the session prints.

#include <optional>
#include <string>
#include <vector>

#include "gild/expected.hpp"
#include "gild/run_options.hpp"
#include "options/environment.hpp"
#include "options/isolated_case_request.hpp"
#include "options/settings.hpp"
#include "process/error_line.hpp"

namespace gild {

struct SessionSettings {
  // The environment names an isolated case: this process runs that one case
  // for a run's process, whose own checks of the table stand. Known whenever
  // the environment could be read, whatever else stops the session.
  bool isolated_case_asked = false;
  // GILD_BACKTRACE, known as soon as the environment is read, so that a
  // stop that is a failure of the main thread reports as it asks.
  bool backtraces = false;
  // The session ends with this, and does nothing else.
  std::optional<RunStop> stop;
  // `output` is the help: the session prints it and ends with status 0.
  bool help = false;
  // For standard output before anything else: the help, or the `--logfile`
  // deprecation warning.
  std::string output;
  // The case this process runs, when isolated_case_asked and no stop.
  std::optional<IsolatedCase> isolated_case;
  RunSettings run;
};

// `arguments`: the process's, program name first, or the stop of not being
// able to read them. `environment`: the session's snapshot, or the variable
// whose value was not UTF-8.
SessionSettings settings_from(const Expected<std::vector<std::string>, RunStop>& arguments,
                              const Expected<EnvironmentSnapshot, NonUtf8Variable>& environment,
                              const RunOptions& options);

// Two of its steps. What a test engine (Bazel, a CI job matrix) tells a run
// on top of what the command line decided: the shard to run, where to put
// the JUnit document and the long-running warnings, and a name filter when
// the command line has none; empty file names count as unset, and so does
// an empty filter. A bad value is the main thread's failure.
Expected<RunSettings, RunStop> add_engine_variables(RunSettings settings, const EnvLookup& env);

// GILD_TAGS: the cases whose tags match, when it is set and not empty; and
// GILD_RERUN_FAILED's path (the session reads the file itself, just before
// it lists or runs: session/rerun_selection.hpp).
Expected<RunSettings, RunStop> add_tag_selection(RunSettings settings, const EnvLookup& env);

// How the process runs its cases: the workers (GILD_TEST_THREADS when the
// command line gives no count, else the suite's RunOptions::test_threads,
// else the CPUs; a listing has none), their
// stack, the terminal's colours and NO_COLOR, GILD_SLOWEST's count (a bad
// one is the stop), isolation (the variable wins over the
// suite's own choice) and the hard limit of one case's time.
Expected<RunSettings, RunStop> add_run_variables(RunSettings settings, const EnvLookup& env,
                                                 const RunOptions& options);

}  // namespace gild
