// Linked into a suite, makes its static initialisers start a thread when
// FORKED_CASES_STATIC_THREAD is set: the thread waits for ever, so that the
// run finds it running before its first case.

#include <cstdlib>
#include <thread>

namespace {

const bool thread_started = [] {
  if (std::getenv("FORKED_CASES_STATIC_THREAD") == nullptr) return false;
  std::thread([] {
    for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
  }).detach();
  return true;
}();

}  // namespace
