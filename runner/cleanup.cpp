#include "gild/cleanup.hpp"

#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "never_destroyed.hpp"

namespace gild {
namespace {

struct Registry {
  // Recursive: a clean-up that ends the process (exit() inside it) reaches
  // run_cleanups again on the same thread, which must find the list empty
  // rather than wait for itself.
  std::recursive_mutex mutex;
  std::uint64_t next_id = 1;
  std::map<std::uint64_t, std::function<void()>> cleanups;
};

// Never destroyed: clean-ups may run from exit handlers after static
// destructors have begun.
Registry& registry() {
  static NeverDestroyed<Registry> instance;
  return instance.value;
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
  Registry& state = registry();
  const std::lock_guard lock(state.mutex);
  state.cleanups.erase(std::exchange(id_, 0));
}

CleanupRegistration register_cleanup(std::function<void()> cleanup) {
  Registry& state = registry();
  const std::lock_guard lock(state.mutex);
  const std::uint64_t id = state.next_id++;
  state.cleanups.emplace(id, std::move(cleanup));
  return CleanupRegistration(id);
}

void run_cleanups() noexcept {
  Registry& state = registry();
  // Held while the clean-ups run, so that an owner unregistering on another
  // thread waits until its clean-up is done with what it owns.
  const std::lock_guard lock(state.mutex);
  std::vector<std::function<void()>> pending;
  for (auto it = state.cleanups.rbegin(); it != state.cleanups.rend(); ++it) {
    pending.push_back(std::move(it->second));
  }
  state.cleanups.clear();
  for (std::function<void()>& cleanup : pending) {
    try {
      if (cleanup) cleanup();
    } catch (...) {
      // A clean-up that fails must not keep the others from running.
    }
  }
}

}  // namespace gild
