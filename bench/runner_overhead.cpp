// The runner's own cost per case: 10,000 trivial generated cases through
// gild::run_main, once with one worker and once with the default count, the
// report going to /dev/null. Prints figures; it is not a test.
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "gild/gild.hpp"
#include "thread_count.hpp"

namespace {

constexpr std::size_t case_count = 10'000;

void trivial() {}

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Runs the suite with standard output sent to /dev/null; returns the seconds
// taken and the exit status.
std::pair<double, int> timed_run(const std::vector<gild::TestEntry>& entries, std::vector<std::string> args) {
  std::fflush(stdout);
  const int saved = ::dup(STDOUT_FILENO);
  const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  ::dup2(null, STDOUT_FILENO);
  ::close(null);
  const Clock::time_point start = Clock::now();
  const int status = gild::run_main(entries, args);
  const double seconds = seconds_since(start);
  ::dup2(saved, STDOUT_FILENO);
  ::close(saved);
  return {seconds, status};
}

// The floor: what starting and joining one thread costs on this machine.
double thread_floor_seconds() {
  const Clock::time_point start = Clock::now();
  for (std::size_t i = 0; i < case_count; ++i) std::thread([] {}).join();
  return seconds_since(start);
}

void print_line(const char* label, double seconds, int status) {
  std::printf("%-34s %8.3f s  %8.2f us/case  (status %d)\n", label, seconds,
              seconds * 1e6 / static_cast<double>(case_count), status);
}

}  // namespace

int main() {
  std::vector<std::string> names;
  names.reserve(case_count);
  for (std::size_t i = 0; i < case_count; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "generated::case_%05zu", i);
    names.emplace_back(name);
  }
  std::vector<gild::TestEntry> entries;
  entries.reserve(case_count);
  for (std::size_t i = 0; i < case_count; ++i) {
    gild::TestEntry entry;
    entry.name = names[i];
    entry.source_path = "bench/runner_overhead.cpp";
    entry.start_line = 1;
    entry.start_col = 1;
    entry.end_line = 1;
    entry.end_col = 1 + names[i].size();
    entry.run = gild::test<trivial>();
    entries.push_back(entry);
  }

  std::printf("%zu trivial cases, report to /dev/null\n", case_count);
  const double floor = thread_floor_seconds();
  print_line("thread start + join alone", floor, 0);
  const auto [one_seconds, one_status] = timed_run(entries, {"runner_overhead", "--test-threads=1"});
  print_line("--test-threads=1", one_seconds, one_status);
  const auto [many_seconds, many_status] = timed_run(entries, {"runner_overhead"});
  const std::string label = "default (" + std::to_string(gild::thread_count()) + " workers)";
  print_line(label.c_str(), many_seconds, many_status);
  return 0;
}
