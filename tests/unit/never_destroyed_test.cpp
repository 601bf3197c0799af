/*
 * Checks that NeverDestroyed builds its value once, gives access to it for reading and writing,
 * and does not run its destructor when the holder goes out of scope. Static counters in Tracked
 * record both events.
 */
#include "base/never_destroyed.hpp"

#include <gtest/gtest.h>

namespace {

struct Tracked {
  static inline int constructed = 0;
  static inline int destroyed = 0;
  Tracked() { ++constructed; }
  Tracked(const Tracked&) = delete;
  Tracked& operator=(const Tracked&) = delete;
  ~Tracked() { ++destroyed; }
  int number = 7;  // nothing on the heap: a value never destroyed must not leak
};

TEST(NeverDestroyed, BuildsItsValueOnceAndNeverDestroysIt) {
  const int constructed_before = Tracked::constructed;
  {
    gild::NeverDestroyed<Tracked> holder;
    EXPECT_EQ(holder.value.number, 7);
    holder.value.number = 8;
    EXPECT_EQ(holder.value.number, 8);
  }
  EXPECT_EQ(Tracked::constructed, constructed_before + 1);
  EXPECT_EQ(Tracked::destroyed, 0);
}

}  // namespace
