#include "gild/support/closed_descriptors.hpp"

#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace gild::support {
namespace {

using Clock = std::chrono::steady_clock;

// A count of the noted closes: a waiter compares it with the value it read
// before its attempt, so a close between the attempt and the wait is not lost.
struct CloseEvents {
  std::mutex mutex;
  std::condition_variable noted;
  std::uint64_t generation = 0;
};

// Never destroyed: clean-ups remove homes and cases reap tools while the
// process ends, after static destructors may have begun.
union CloseEventsHolder {
  CloseEvents events;
  CloseEventsHolder() : events() {}
  ~CloseEventsHolder() {}
};

CloseEvents& close_events() {
  static CloseEventsHolder holder;
  return holder.events;
}

std::uint64_t current_generation(CloseEvents& events) {
  const std::lock_guard lock(events.mutex);
  return events.generation;
}

}  // namespace

void note_descriptors_closed() noexcept {
  CloseEvents& events = close_events();
  {
    const std::lock_guard lock(events.mutex);
    ++events.generation;
  }
  events.noted.notify_all();
}

bool is_out_of_descriptors(const std::error_code& error) noexcept {
  return error == std::errc::too_many_files_open || error == std::errc::too_many_files_open_in_system;
}

std::error_code retry_while_out_of_descriptors(const std::function<std::error_code()>& attempt,
                                               Clock::time_point deadline) {
  CloseEvents& events = close_events();
  while (true) {
    const std::uint64_t seen = current_generation(events);
    const std::error_code error = attempt();
    if (!is_out_of_descriptors(error) || Clock::now() >= deadline) return error;
    std::unique_lock lock(events.mutex);
    events.noted.wait_until(lock, deadline, [&] { return events.generation != seen; });
  }
}

}  // namespace gild::support
