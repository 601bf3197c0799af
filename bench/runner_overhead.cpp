// The runner's own cost per case: trivial generated cases through
// gild::run_main, with one worker and with the default count, the report
// going to /dev/null, against the floor of what the design requires per
// case: starting a thread with the workers' stack size, naming it, hearing
// that it is done, and joining it once the next one has started, with as many
// in flight as the runner keeps. Floor and runner alternate
// for several rounds, so that load from elsewhere on the machine hits both;
// min and median are printed. Prints figures; it is not a test.
//
//   runner_overhead [--cases=N] [--rounds=R] [--only=floor-1|runner-1|floor-N|runner-N]
//
// --only runs one measurement once, for counting system calls (strace -f -c)
// or instructions (valgrind --tool=callgrind) of that part alone.
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "generated_suite.hpp"
#include "gild/gild.hpp"
#include "options/settings.hpp"
#include "options/thread_count.hpp"
#include "options/variables.hpp"
#include "process/worker_thread.hpp"

namespace {

using bench::Clock;
using bench::seconds_since;
using bench::Suite;

// The runner with standard output sent to /dev/null; returns the seconds.
double timed_run(const Suite& suite, std::size_t workers) {
  std::fflush(stdout);
  const int saved = ::dup(STDOUT_FILENO);
  const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  ::dup2(null, STDOUT_FILENO);
  ::close(null);
  const std::string threads = "--test-threads=" + std::to_string(workers);
  const char* const argv[] = {"runner_overhead", threads.c_str(), nullptr};
  const Clock::time_point start = Clock::now();
  const int status = gild::run_main(2, argv, {.table = suite.entries});
  const double seconds = seconds_since(start);
  ::dup2(saved, STDOUT_FILENO);
  ::close(saved);
  if (status != 0) {
    std::fprintf(stderr, "the runner ended with status %d\n", status);
    std::exit(1);
  }
  return seconds;
}

// Where the floor's threads say that they are done, as a case's thread sends
// its record: the loop starts the next one before joining the one that ended.
struct Endings {
  std::mutex mutex;
  std::condition_variable said;
  std::deque<std::size_t> slots;  // of the threads that are done, in order
};

struct FloorSlot {
  Endings* endings = nullptr;
  std::size_t index = 0;
  pthread_t thread{};
};

void* named_trivial(void* argument) {
  ::pthread_setname_np(::pthread_self(), "generated::case");
  const FloorSlot& slot = *static_cast<FloorSlot*>(argument);
  {
    const std::lock_guard lock(slot.endings->mutex);
    slot.endings->slots.push_back(slot.index);
  }
  slot.endings->said.notify_one();
  return nullptr;
}

void start_floor_thread(pthread_attr_t* attributes, FloorSlot& slot) {
  if (::pthread_create(&slot.thread, attributes, &named_trivial, &slot) != 0) {
    std::fprintf(stderr, "pthread_create failed\n");
    std::exit(1);
  }
}

std::size_t next_ending(Endings& endings) {
  std::unique_lock lock(endings.mutex);
  endings.said.wait(lock, [&] { return !endings.slots.empty(); });
  const std::size_t index = endings.slots.front();
  endings.slots.pop_front();
  return index;
}

// The workers' stack size, as the runner reads it.
std::size_t worker_stack_size() {
  const char* setting = std::getenv("GILD_MIN_STACK");
  return gild::usable_stack_size(
      gild::stack_size_from_setting(setting != nullptr ? std::optional<std::string>(setting) : std::nullopt));
}

// The floor: `count` threads of the workers' stack size, each naming itself
// and saying that it is done, at most `in_flight` at a time; the thread that
// said so is joined once the next one has started.
double timed_floor(std::size_t count, std::size_t in_flight) {
  pthread_attr_t attributes;
  ::pthread_attr_init(&attributes);
  ::pthread_attr_setstacksize(&attributes, worker_stack_size());
  Endings endings;
  std::vector<FloorSlot> slots(std::min(count, in_flight));
  const Clock::time_point start = Clock::now();
  for (std::size_t i = 0; i < slots.size(); ++i) {
    slots[i] = FloorSlot{&endings, i, {}};
    start_floor_thread(&attributes, slots[i]);
  }
  for (std::size_t started = slots.size(); started < count; ++started) {
    FloorSlot& slot = slots[next_ending(endings)];
    const pthread_t ended = slot.thread;
    start_floor_thread(&attributes, slot);
    ::pthread_join(ended, nullptr);
  }
  for (std::size_t left = slots.size(); left > 0; --left)
    ::pthread_join(slots[next_ending(endings)].thread, nullptr);
  const double seconds = seconds_since(start);
  ::pthread_attr_destroy(&attributes);
  return seconds;
}

struct Figures {
  std::vector<double> us_per_case;

  void add(double seconds, std::size_t cases) {
    us_per_case.push_back(seconds * 1e6 / static_cast<double>(cases));
  }
  double min() const { return *std::min_element(us_per_case.begin(), us_per_case.end()); }
  double median() const {
    std::vector<double> sorted = us_per_case;
    std::sort(sorted.begin(), sorted.end());
    const std::size_t middle = sorted.size() / 2;
    return sorted.size() % 2 == 1 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
  }
};

void print_pair(const std::string& label, const Figures& floor, const Figures& runner) {
  std::printf(
      "%-22s floor %7.2f / %7.2f us   runner %7.2f / %7.2f us   runner's share %+6.1f %% / %+6.1f %%\n",
      label.c_str(), floor.min(), floor.median(), runner.min(), runner.median(),
      100.0 * (runner.min() - floor.min()) / floor.min(),
      100.0 * (runner.median() - floor.median()) / floor.median());
}

std::size_t option_value(std::string_view arg, std::string_view name, std::size_t fallback) {
  if (!arg.starts_with(name)) return fallback;
  const long long value = std::atoll(std::string(arg.substr(name.size())).c_str());
  return value > 0 ? static_cast<std::size_t>(value) : fallback;
}

}  // namespace

int main(int argc, char** argv) {
  std::size_t cases = 10'000;
  std::size_t rounds = 7;
  std::string only;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    cases = option_value(arg, "--cases=", cases);
    rounds = option_value(arg, "--rounds=", rounds);
    if (arg.starts_with("--only=")) only = arg.substr(7);
  }
  const Suite suite = bench::make_suite(cases, "bench/runner_overhead.cpp");
  const std::size_t many = gild::available_parallelism();

  if (!only.empty()) {
    if (only == "floor-1") timed_floor(cases, 1);
    else if (only == "runner-1") timed_run(suite, 1);
    else if (only == "floor-N") timed_floor(cases, many);
    else if (only == "runner-N") timed_run(suite, many);
    else {
      std::fprintf(stderr, "unknown --only value: %s\n", only.c_str());
      return 2;
    }
    return 0;
  }

  Figures floor_one, runner_one, floor_many, runner_many;
  for (std::size_t round = 0; round < rounds; ++round) {
    floor_one.add(timed_floor(cases, 1), cases);
    runner_one.add(timed_run(suite, 1), cases);
    floor_many.add(timed_floor(cases, many), cases);
    runner_many.add(timed_run(suite, many), cases);
  }
  std::printf("%zu trivial cases, %zu rounds, report to /dev/null; per case, min / median\n", cases, rounds);
  print_pair("--test-threads=1", floor_one, runner_one);
  print_pair("default (" + std::to_string(many) + " workers)", floor_many, runner_many);
  return 0;
}
