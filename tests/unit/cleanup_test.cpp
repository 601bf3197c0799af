/*
 * Exercises cleanups that are registered with a callable and run later, newest first, together
 * with the guarded calls that contain an escape or a throw. A registration object owns its entry:
 * releasing, destroying or moving it decides whether the callable still runs. Running the cleanups
 * uses up the registered ones, while running them at the end also closes the registry for good,
 * which is why that part is tested in a child process.
 */
#include "gild/cleanup.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

#include "gild/fail.hpp"
#include "process/cleanup_registry.hpp"
#include "process/escapable_call.hpp"

namespace {

TEST(Cleanup, RunsRegisteredCleanupsNewestFirstAndOnlyOnce) {
  std::string order;
  gild::CleanupRegistration first = gild::register_cleanup([&] { order += "a"; });
  gild::CleanupRegistration second = gild::register_cleanup([&] { order += "b"; });
  gild::run_cleanups();
  EXPECT_EQ(order, "ba");
  gild::run_cleanups();
  EXPECT_EQ(order, "ba");
}

TEST(Cleanup, ReleasedOrDestroyedRegistrationsAreNotCalled) {
  int calls = 0;
  {
    gild::CleanupRegistration scoped = gild::register_cleanup([&] { ++calls; });
    EXPECT_TRUE(scoped.registered());
  }
  gild::CleanupRegistration released = gild::register_cleanup([&] { ++calls; });
  released.release();
  EXPECT_FALSE(released.registered());
  gild::run_cleanups();
  EXPECT_EQ(calls, 0);
}

TEST(Cleanup, MovedRegistrationKeepsTheCleanupAndAThrowingCleanupDoesNotStopTheOthers) {
  int calls = 0;
  gild::CleanupRegistration moved;
  {
    gild::CleanupRegistration original = gild::register_cleanup([&] { ++calls; });
    // The entry follows the move, so the end of the original's scope must not unregister it.
    moved = std::move(original);
    EXPECT_FALSE(original.registered());  // NOLINT(bugprone-use-after-move)
  }
  // Registered last and therefore run first: the count of 1 below shows that its exception was
  // contained and the older cleanup still ran.
  gild::CleanupRegistration throwing = gild::register_cleanup([] { throw std::string("boom"); });
  gild::run_cleanups();
  EXPECT_EQ(calls, 1);
}

// A cleanup may refer to objects its owner destroys right after releasing, so release must not
// return while the callable is running. The two flags hold the cleanup in the middle of its run.
TEST(Cleanup, ReleasingWaitsWhileTheCleanupRunsOnAnotherThread) {
  std::mutex mutex;
  std::condition_variable changed;
  bool started = false;
  bool may_finish = false;
  bool finished = false;
  gild::CleanupRegistration registration = gild::register_cleanup([&] {
    std::unique_lock lock(mutex);
    started = true;
    changed.notify_all();
    changed.wait(lock, [&] { return may_finish; });
    finished = true;
  });
  std::thread runner([] { gild::run_cleanups(); });
  {
    std::unique_lock lock(mutex);
    // Without this wait, the release could come before the cleanup starts and would simply
    // unregister it.
    changed.wait(lock, [&] { return started; });
  }
  std::future<void> released = std::async(std::launch::async, [&] { registration.release(); });
  // A timeout is the wanted outcome: release is still blocked after 100 ms because the cleanup
  // waits for may_finish.
  EXPECT_EQ(released.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
  {
    const std::lock_guard lock(mutex);
    may_finish = true;
  }
  changed.notify_all();
  released.get();
  EXPECT_TRUE(finished);
  runner.join();
}

// A call answers true when its callable returned and false when it escaped or threw. The string
// ends as "abd", because the escape skips the "never" and the outer nested call continues after
// the inner one was left.
TEST(EscapableCall, AnEscapeOrAThrowLeavesOnlyThatCall) {
  std::string order;
  EXPECT_TRUE(gild::call_escapable([&] { order += "a"; }));
  EXPECT_FALSE(gild::call_escapable([&] {
    order += "b";
    gild::escape_if_in_escapable_call();
    order += "never";
  }));
  EXPECT_FALSE(gild::call_escapable([&] { throw std::string("c"); }));
  // Nested: the escape leaves the inner call only.
  EXPECT_TRUE(gild::call_escapable([&] {
    EXPECT_FALSE(gild::call_escapable([] { gild::escape_if_in_escapable_call(); }));
    order += "d";
  }));
  gild::escape_if_in_escapable_call();  // outside any: nothing happens
  EXPECT_EQ(order, "abd");
}

// Closes the registry for good: only in a child process of a death test.
void register_after_the_end_began() {
  // The exit code tells the parent what happened: 0 if the late cleanup ran and the registration
  // threw with the registry closed, 2 if it threw without both of these, 1 if it did not throw.
  // _Exit ends the child without running exit handlers or static destructors.
  gild::run_cleanups_at_end();
  bool ran = false;
  try {
    const gild::CleanupRegistration late = gild::register_cleanup([&] { ran = true; });
  } catch (const gild::Failure&) {
    std::_Exit(ran && gild::cleanups_closed() ? 0 : 2);
  }
  std::_Exit(1);
}

TEST(CleanupDeathTest, ARegistrationAfterTheEndBeganRunsAtOnceAndFailsTheCase) {
  EXPECT_EXIT(register_after_the_end_began(), testing::ExitedWithCode(0), "");
}

}  // namespace
