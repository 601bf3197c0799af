// Which cases may start beside the running ones: serial cases alone,
// resources one holder at a time, everything else free.
#include "session/case_locks.hpp"

#include <gtest/gtest.h>

#include <string_view>

namespace {

using gild::CaseLocks;
using gild::TestEntry;

// Kept at namespace scope because the entries are given a std::span of these names, which does not
// own them.
constexpr std::string_view db[] = {"db"};
constexpr std::string_view db_and_port[] = {"db", "port"};
constexpr std::string_view port[] = {"port"};

TestEntry entry(bool serial, std::span<const std::string_view> resources = {}) {
  TestEntry made;
  made.name = "case";
  made.serial = serial;
  made.resources = resources;
  return made;
}

TEST(CaseLocks, OnlyMarkedEntriesDeclareALock) {
  EXPECT_FALSE(CaseLocks::any_declared(entry(false)));
  EXPECT_TRUE(CaseLocks::any_declared(entry(true)));
  EXPECT_TRUE(CaseLocks::any_declared(entry(false, db)));
}

TEST(CaseLocks, AResourceHasOneHolderAtATime) {
  CaseLocks locks;
  const TestEntry holds_db = entry(false, db);
  const TestEntry holds_both = entry(false, db_and_port);
  const TestEntry holds_port = entry(false, port);
  ASSERT_TRUE(locks.can_start(holds_db));
  locks.take(holds_db);
  EXPECT_FALSE(locks.can_start(holds_db));
  EXPECT_FALSE(locks.can_start(holds_both));
  EXPECT_TRUE(locks.can_start(holds_port));
  EXPECT_TRUE(locks.can_start(entry(false)));
  locks.take(holds_port);
  // Only one of the two resources becomes free: a case that needs both must still wait for "port",
  // while one that needs "db" alone may start.
  locks.release(holds_db);
  EXPECT_TRUE(locks.can_start(holds_db));
  EXPECT_FALSE(locks.can_start(holds_both));
  locks.release(holds_port);
  EXPECT_TRUE(locks.can_start(holds_both));
}

TEST(CaseLocks, ASerialCaseRunsAlone) {
  CaseLocks locks;
  const TestEntry serial = entry(true);
  const TestEntry free = entry(false);
  // A case without any marks still has to be taken and released, because a serial case must wait
  // for it as well.
  locks.take(free);
  EXPECT_FALSE(locks.can_start(serial));
  locks.release(free);
  ASSERT_TRUE(locks.can_start(serial));
  locks.take(serial);
  // While the serial case runs, it keeps out unmarked cases, other serial cases and cases whose
  // resources nobody holds.
  EXPECT_FALSE(locks.can_start(free));
  EXPECT_FALSE(locks.can_start(serial));
  EXPECT_FALSE(locks.can_start(entry(false, port)));
  locks.release(serial);
  EXPECT_TRUE(locks.can_start(free));
}

}  // namespace
