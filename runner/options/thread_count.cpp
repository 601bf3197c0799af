/*
 * Counts CPUs from the affinity mask first, since a process may be confined to fewer than the
 * machine has.
 */
#include "options/thread_count.hpp"

#include <sched.h>

#include <thread>

namespace gild {

std::size_t available_parallelism() {
  cpu_set_t cpus;
  CPU_ZERO(&cpus);
  if (sched_getaffinity(0, sizeof cpus, &cpus) == 0) {
    const int count = CPU_COUNT(&cpus);
    if (count > 0) return static_cast<std::size_t>(count);
  }
  const unsigned hardware = std::thread::hardware_concurrency();
  return hardware > 0 ? hardware : 1;
}

}  // namespace gild
