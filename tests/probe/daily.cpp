// Daily: a suite for the commands of a day's work -- rerunning what failed
// (GILD_RERUN_FAILED) and naming the slowest cases (GILD_SLOWEST). Two cases
// fail until DAILY_MENDED is set, one fails always, one skips itself; the
// two sleepers take their time only when DAILY_SLEEP is set, so that the
// other tests do not wait for them.

#include <chrono>
#include <cstdlib>
#include <thread>

#include "gild/gild.hpp"

namespace {

bool mended() { return std::getenv("DAILY_MENDED") != nullptr; }

void sleep_for_milliseconds(int milliseconds) {
  if (std::getenv("DAILY_SLEEP") != nullptr) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
  }
}

}  // namespace

GILD_TEST(passes) {}

GILD_TEST(fails_until_mended) { gild::check(mended(), "not mended yet"); }

GILD_TEST(also_fails_until_mended) { gild::check(mended(), "not mended yet either"); }

GILD_TEST(fails_always) { gild::fail("broken for good"); }

GILD_TEST(skips) { gild::skip("nothing to do here"); }

GILD_TEST(sleeps_long) { sleep_for_milliseconds(900); }

GILD_TEST(sleeps_short) { sleep_for_milliseconds(450); }

int main(int argc, char** argv) { return gild::run_main(argc, argv); }
