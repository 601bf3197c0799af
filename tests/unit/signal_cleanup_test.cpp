/*
 * Checks which signal handlers a cleanup guard takes over while it lives and what it leaves
 * behind. Signal actions belong to the whole process, so each test first saves them, then sets
 * known ones, and only then creates the guard in an inner scope. The checks after that scope see
 * what the guard's destructor restored.
 */
#include "process/signal_cleanup.hpp"

#include <gtest/gtest.h>
#include <signal.h>

#include <array>

namespace {

constexpr std::array handled = {SIGINT, SIGTERM, SIGHUP};

void (*current_handler(int signal_number))(int) {
  // A null new action makes sigaction report the current one without changing it.
  struct sigaction action {};
  sigaction(signal_number, nullptr, &action);
  return action.sa_handler;
}

// Puts one signal's action back when the test ends.
class SavedAction {
 public:
  explicit SavedAction(int signal_number) : signal_number_(signal_number) {
    sigaction(signal_number_, nullptr, &saved_);
  }
  // A copy would put the action back a second time, possibly over a later change.
  SavedAction(const SavedAction&) = delete;
  SavedAction& operator=(const SavedAction&) = delete;
  // Runs on an early return from a failed ASSERT too, so later tests do not inherit changed
  // actions.
  ~SavedAction() { sigaction(signal_number_, &saved_, nullptr); }

 private:
  int signal_number_;
  struct sigaction saved_ {};
};

void set_handler(int signal_number, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  sigaction(signal_number, &action, nullptr);
}

// Does nothing because just its address matters, as a handler distinct from SIG_DFL and SIG_IGN.
void suite_handler(int) {}

TEST(SignalCleanup, TakesDefaultSignalsOnlyForItsLifetime) {
  const SavedAction int_saved(SIGINT), term_saved(SIGTERM), hup_saved(SIGHUP);
  for (const int signal_number : handled) set_handler(signal_number, SIG_DFL);
  {
    const gild::SignalCleanup guard;
    ASSERT_TRUE(guard.active());
    for (const int signal_number : handled) {
      EXPECT_NE(current_handler(signal_number), SIG_DFL) << signal_number;
    }
    // A nested run leaves the outer run's handlers alone.
    const gild::SignalCleanup nested;
    EXPECT_FALSE(nested.active());
  }
  for (const int signal_number : handled) EXPECT_EQ(current_handler(signal_number), SIG_DFL) << signal_number;
}

TEST(SignalCleanup, LeavesIgnoredAndHandledSignalsAsTheSuiteSetThem) {
  const SavedAction int_saved(SIGINT), term_saved(SIGTERM), hup_saved(SIGHUP);
  set_handler(SIGHUP, SIG_IGN);
  set_handler(SIGTERM, &suite_handler);
  set_handler(SIGINT, SIG_DFL);
  {
    const gild::SignalCleanup guard;
    // One signal at its default action is enough for the guard to be active, though the other two
    // are not taken.
    ASSERT_TRUE(guard.active());
    EXPECT_EQ(current_handler(SIGHUP), SIG_IGN);
    EXPECT_EQ(current_handler(SIGTERM), &suite_handler);
    EXPECT_NE(current_handler(SIGINT), SIG_DFL);
  }
  EXPECT_EQ(current_handler(SIGHUP), SIG_IGN);
  EXPECT_EQ(current_handler(SIGTERM), &suite_handler);
  EXPECT_EQ(current_handler(SIGINT), SIG_DFL);
}

}  // namespace
