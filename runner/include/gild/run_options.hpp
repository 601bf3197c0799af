#pragma once
// How a suite's main hands over to the runner: run_main, and the choices a
// suite makes in its own code about how its cases run. The environment
// overrides them: GILD_ISOLATION names the isolation, GILD_TEST_THREADS (and
// the command line's --test-threads) the number of workers.
//
//   int main(int argc, char** argv) { return gild::run_main(argc, argv); }
//   int main(int argc, char** argv) { return gild::run_main(argc, argv, {.table = tests}); }
//   int main(int argc, char** argv) {
//     return gild::run_main(argc, argv, {.isolation = gild::Isolation::Process, .table = tests});
//   }
//   int main(int argc, char** argv) { return gild::run_main(argc, argv, {.test_threads = 4}); }

#include <cstdint>
#include <optional>
#include <span>

#include "gild/entry.hpp"

namespace gild {

// Where each case runs: on a thread of the runner's process (the default),
// or in a child process of its own, the same executable started again for
// that one case. A child that crashes, hangs or ends early fails its case
// and the run goes on.
enum class Isolation { Thread, Process };

struct RunOptions {
  Isolation isolation = Isolation::Thread;
  // The cases to run or list. None: every registered case (registration.hpp),
  // as one table sorted by name. A table given here runs as it is, and a
  // registered case in none of its rows is named in a warning on standard
  // error.
  std::optional<std::span<const TestEntry>> table = std::nullopt;
  // How many cases run at once when neither --test-threads nor
  // GILD_TEST_THREADS says; none: one per CPU. 1 runs them one at a time, in
  // order (0 counts as 1).
  std::optional<std::uint64_t> test_threads = std::nullopt;
};

// Runs or lists the cases that main's arguments (program name first) select
// and returns the exit status: 0 when everything passed, 101 otherwise.
int run_main(int argc, const char* const* argv);
int run_main(int argc, const char* const* argv, const RunOptions& options);

// The same for a main that has no argc and argv at hand: the arguments come
// from /proc/self/cmdline. When that cannot be read, it writes an error line
// and returns 101 without running anything.
int run_main_from_cmdline(const RunOptions& options = {});

// Replaced, for one release, by run_main_from_cmdline; gild.hpp keeps the
// other replaced forms.
[[deprecated("use gild::run_main_from_cmdline()")]] int run_main();

}  // namespace gild
