#include "options/thread_count.hpp"

#include <sched.h>

#include <limits>
#include <thread>

#include "gild/decimal.hpp"
#include "process/failure_report.hpp"

namespace gild {

std::optional<std::size_t> parse_thread_count(std::string_view value) {
  const Expected<std::uint64_t, DecimalError> count = parse_u64(value);
  if (!count || *count == 0) return std::nullopt;
  if (*count > std::numeric_limits<std::size_t>::max()) return std::nullopt;
  return static_cast<std::size_t>(*count);
}

std::string bad_thread_count_message(std::string_view value) {
  std::string message(thread_count_variable);
  message += " is `";
  message += value;
  message += "`, should be a positive integer.";
  return message;
}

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

std::size_t thread_count(const EnvLookup& env) {
  if (const std::optional<std::string> value = env(thread_count_variable)) {
    if (const std::optional<std::size_t> count = parse_thread_count(*value)) return *count;
    fail_on_main_thread(bad_thread_count_message(*value));
  }
  return available_parallelism();
}

}  // namespace gild
