// The main of gild::gtest_main, as GoogleTest's gtest_main has it, without
// its banner: the suite's output is gild's alone.

#include "gild/compat/gtest.hpp"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
