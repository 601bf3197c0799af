#include "gild/cleanup.hpp"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "base/never_destroyed.hpp"
#include "gild/fail.hpp"
#include "process/cleanup_registry.hpp"
#include "process/escapable_call.hpp"
#include "process/run_process.hpp"

namespace gild {
namespace {

struct Registry {
  // Never held while a clean-up runs: a clean-up may end its thread, and an
  // owner that unregisters must not wait behind one that never returns.
  std::mutex mutex;
  std::condition_variable finished;
  std::uint64_t next_id = 1;
  std::map<std::uint64_t, std::function<void()>> cleanups;
  // Taken out to run, not finished yet: their owners wait for them.
  std::vector<std::uint64_t> running;
  std::atomic<bool> closed{false};
};

// Never destroyed: clean-ups may run from exit handlers after static
// destructors have begun.
Registry& registry() {
  static NeverDestroyed<Registry> instance;
  return instance.value;
}

bool contains(const std::vector<std::uint64_t>& ids, std::uint64_t id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// Takes every clean-up out of the registry, newest first.
std::vector<std::pair<std::uint64_t, std::function<void()>>> take_all(Registry& state, bool close) {
  std::vector<std::pair<std::uint64_t, std::function<void()>>> taken;
  const std::lock_guard lock(state.mutex);
  if (close) state.closed = true;
  for (auto it = state.cleanups.rbegin(); it != state.cleanups.rend(); ++it) {
    taken.emplace_back(it->first, std::move(it->second));
    state.running.push_back(it->first);
  }
  state.cleanups.clear();
  return taken;
}

void run_taken(Registry& state,
               std::vector<std::pair<std::uint64_t, std::function<void()>>>& taken) noexcept {
  for (auto& [id, cleanup] : taken) {
    if (cleanup) (void)call_escapable(cleanup);
    const std::lock_guard lock(state.mutex);
    state.running.erase(std::find(state.running.begin(), state.running.end(), id));
    state.finished.notify_all();
  }
}

void run_all(bool close) noexcept {
  Registry& state = registry();
  try {
    auto taken = take_all(state, close);
    run_taken(state, taken);
  } catch (...) {
    // Out of memory while taking the list: nothing more can be done here.
  }
}

}  // namespace

CleanupRegistration::CleanupRegistration(CleanupRegistration&& other) noexcept
    : id_(std::exchange(other.id_, 0)) {}

CleanupRegistration& CleanupRegistration::operator=(CleanupRegistration&& other) noexcept {
  if (this != &other) {
    release();
    id_ = std::exchange(other.id_, 0);
  }
  return *this;
}

CleanupRegistration::~CleanupRegistration() { release(); }

void CleanupRegistration::release() noexcept {
  if (id_ == 0) return;
  // A forked child's copy of the registry is no one's, and its lock may have
  // been held by another thread of the parent at the fork.
  if (!is_run_process()) {
    id_ = 0;
    return;
  }
  Registry& state = registry();
  std::unique_lock lock(state.mutex);
  const std::uint64_t id = std::exchange(id_, 0);
  if (state.cleanups.erase(id) > 0) return;
  state.finished.wait(lock, [&] { return !contains(state.running, id); });
}

CleanupRegistration register_cleanup(std::function<void()> cleanup) {
  std::optional<CleanupRegistration> registration = register_cleanup_unless_closed(std::move(cleanup));
  if (!registration) {
    fail("the process is ending: the clean-up was run at once, and this test goes no further");
  }
  return std::move(*registration);
}

std::optional<CleanupRegistration> register_cleanup_unless_closed(std::function<void()> cleanup) {
  if (!is_run_process()) return CleanupRegistration();
  Registry& state = registry();
  {
    const std::lock_guard lock(state.mutex);
    if (!state.closed.load()) {
      const std::uint64_t id = state.next_id++;
      state.cleanups.emplace(id, std::move(cleanup));
      return CleanupRegistration(id);
    }
  }
  // The process is ending: what the registration would guard goes now.
  if (cleanup) (void)call_escapable(cleanup);
  return std::nullopt;
}

void run_cleanups() noexcept { run_all(false); }

void run_cleanups_at_end() noexcept { run_all(true); }

bool cleanups_closed() noexcept { return registry().closed.load(); }

}  // namespace gild
