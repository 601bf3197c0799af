/*
 * Checks that a process ends with the status or signal decided first, whatever happens on the way
 * out. The helpers run in the child process of a death test: one registers two clean-ups and calls
 * end_process, the other makes the claims by hand and then finishes. The parent sees only the
 * child's exit status or signal and what it wrote to stderr.
 */
#include "process/process_end.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <string_view>

#include "gild/cleanup.hpp"

// Each test ends its process: they run only as death tests.
namespace {

using gild::ProcessEnding;

// Writes straight to the descriptor, so no buffered text is lost when the process ends abruptly.
// The ! uses the result, since a cast to void alone does not quiet GCC's unused-result warning.
void say(std::string_view text) { (void)!::write(STDERR_FILENO, text.data(), text.size()); }

// An older clean-up that says so, then a newer one that misbehaves.
[[noreturn]] void end_with_misbehaving_cleanup(ProcessEnding ending, void (*misbehave)()) {
  // Statics are initialised once per process; each row still gets its own misbehave because
  // EXPECT_EXIT runs it in a new child.
  static gild::CleanupRegistration older = gild::register_cleanup([] { say("older clean-up ran\n"); });
  static gild::CleanupRegistration newer = gild::register_cleanup(misbehave);
  gild::end_process(ending);
}

TEST(ProcessEndDeathTest, TheDecidedStatusWinsWhateverACleanupDoes) {
  const struct {
    const char* what;
    void (*misbehave)();
  } rows[] = {
      {"exit", [] { std::exit(0); }},  {"quick_exit", [] { std::quick_exit(0); }},
      {"abort", [] { std::abort(); }}, {"segv", [] { std::raise(SIGSEGV); }},
      {"throw", [] { throw 42; }},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    // Status 7 differs from the 0 that the exit rows ask for, so an override would show.
    EXPECT_EXIT(end_with_misbehaving_cleanup(ProcessEnding::with_status(7), row.misbehave),
                testing::ExitedWithCode(7), "^older clean-up ran\n$");
  }
}

TEST(ProcessEndDeathTest, ASignalEndingDiesByTheSignalAfterTheCleanups) {
  EXPECT_EXIT(end_with_misbehaving_cleanup(ProcessEnding::with_signal(SIGTERM), [] { std::exit(0); }),
              testing::KilledBySignal(SIGTERM), "^older clean-up ran\n$");
}

[[noreturn]] void claim_twice() {
  const bool first = gild::claim_process_end(ProcessEnding::with_status(3));
  const bool second = gild::claim_process_end(ProcessEnding::with_status(4));
  const bool crash = gild::claim_process_end_for_crash();
  // Status 1 marks a wrong claim result, apart from the 3 that the first claim decided.
  if (!first || second || crash || !gild::process_end_claimed() || !gild::this_thread_ends_process()) {
    std::_Exit(1);
  }
  gild::finish_process_end();
}

TEST(ProcessEndDeathTest, TheFirstClaimDecides) {
  EXPECT_EXIT(claim_twice(), testing::ExitedWithCode(3), "");
}

}  // namespace
