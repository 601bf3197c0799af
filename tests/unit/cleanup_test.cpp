#include "gild/cleanup.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>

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
    moved = std::move(original);
    EXPECT_FALSE(original.registered());  // NOLINT(bugprone-use-after-move)
  }
  gild::CleanupRegistration throwing = gild::register_cleanup([] { throw std::string("boom"); });
  gild::run_cleanups();
  EXPECT_EQ(calls, 1);
}

}  // namespace
