// What process isolation costs per case: the same trivial cases run by the
// runner in process mode and in thread mode, against the floor of what a
// process per case requires: a bare posix_spawn and waitpid of this same
// executable with an argument that makes it return at once, one and two at a
// time. The table is the program's from its start (static_suite.hpp), as a
// suite's own table or its registered cases are. Each measurement runs the
// suite as a process of its own with the report going to /dev/null; floor
// and runner alternate for several rounds, so that load from elsewhere on the
// machine hits both; min and median are printed. Beside it, the floor of
// any process at all: a posix_spawn and waitpid of /bin/true, one at a time,
// which process mode is measured against as well.
//
// Then what the size of the table costs: process mode per case, one at a
// time, with a table of --small and of --large cases, as a table given to
// run_main and as registered cases; a case's process should cost the same
// whatever the table holds. Prints figures; it is not a test.
//
//   isolation_overhead [--cases=N] [--rounds=R] [--small=N] [--large=N] [--size-rounds=R]
// (a count of rounds of 0 leaves that part out)

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "gild/eintr.hpp"
#include "gild/gild.hpp"
#include "static_suite.hpp"

namespace {

constexpr std::string_view noop_argument = "--isolation-bench-noop";
// Set in the environment of the suite's runs (and so of their cases'
// processes): this executable then acts as the suite, of that many cases,
// registered when registered_variable is set too.
constexpr const char* suite_variable = "ISOLATION_BENCH_SUITE";
constexpr const char* registered_variable = "ISOLATION_BENCH_REGISTERED";

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

std::size_t suite_size() {
  const char* count = std::getenv(suite_variable);
  return count != nullptr ? std::strtoul(count, nullptr, 10) : 0;
}

// As GILD_TEST registers its case: before main.
const bool registered_at_start = [] {
  if (std::getenv(registered_variable) != nullptr) bench::register_static_cases(suite_size());
  return true;
}();

class Environment {
 public:
  explicit Environment(const std::vector<std::string>& extra) {
    for (char** variable = environ; *variable != nullptr; ++variable) {
      if (std::strncmp(*variable, "GILD_", 5) != 0) texts_.emplace_back(*variable);
    }
    texts_.insert(texts_.end(), extra.begin(), extra.end());
    pointers_.reserve(texts_.size() + 1);
    for (std::string& text : texts_) pointers_.push_back(text.data());
    pointers_.push_back(nullptr);
  }
  char** get() { return pointers_.data(); }

 private:
  std::vector<std::string> texts_;
  std::vector<char*> pointers_;
};

// Starts this executable with `args` (program name first), standard output to
// /dev/null.
pid_t start_self(std::vector<std::string> args, Environment& environment) {
  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  ::posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int status = ::posix_spawn(&pid, "/proc/self/exe", &actions, nullptr, argv.data(), environment.get());
  ::posix_spawn_file_actions_destroy(&actions);
  if (status != 0) {
    std::fprintf(stderr, "posix_spawn failed: %s\n", std::strerror(status));
    std::exit(1);
  }
  return pid;
}

int wait_for(pid_t pid) {
  int status = 0;
  if (gild::detail::retry_on_eintr([&] { return ::waitpid(pid, &status, 0); }) < 0) {
    std::perror("waitpid");
    std::exit(1);
  }
  return status;
}

// The floor: `count` bare starts of this executable, `at_once` at a time.
double floor_seconds(std::size_t count, std::size_t at_once) {
  Environment environment({std::string(suite_variable) + "=" + std::to_string(count)});
  const Clock::time_point start = Clock::now();
  std::vector<pid_t> running;
  running.reserve(at_once);
  for (std::size_t started = 0; started < count;) {
    while (running.size() < at_once && started < count) {
      running.push_back(start_self({"isolation_overhead", std::string(noop_argument)}, environment));
      ++started;
    }
    int status = 0;
    const pid_t ended = gild::detail::retry_on_eintr([&] { return ::wait(&status); });
    running.erase(std::remove(running.begin(), running.end(), ended), running.end());
  }
  for (const pid_t pid : running) wait_for(pid);
  return seconds_since(start);
}

// The floor of any process: `count` starts of /bin/true, one at a time.
double true_floor_seconds(std::size_t count) {
  Environment environment({});
  std::vector<std::string> args = {"true"};
  std::vector<char*> argv = {args[0].data(), nullptr};
  const Clock::time_point start = Clock::now();
  for (std::size_t started = 0; started < count; ++started) {
    pid_t pid = 0;
    const int status = ::posix_spawn(&pid, "/bin/true", nullptr, nullptr, argv.data(), environment.get());
    if (status != 0) {
      std::fprintf(stderr, "posix_spawn of /bin/true failed: %s\n", std::strerror(status));
      std::exit(1);
    }
    wait_for(pid);
  }
  return seconds_since(start);
}

// The whole suite through the runner, as a process of its own.
double runner_seconds(std::size_t count, std::string_view isolation, std::size_t threads,
                      bool registered = false) {
  std::vector<std::string> variables = {std::string(suite_variable) + "=" + std::to_string(count),
                                        "GILD_ISOLATION=" + std::string(isolation)};
  if (registered) variables.push_back(std::string(registered_variable) + "=1");
  Environment environment(variables);
  const Clock::time_point start = Clock::now();
  const int status =
      wait_for(start_self({"isolation_overhead", "--test-threads=" + std::to_string(threads)}, environment));
  const double seconds = seconds_since(start);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "the runner ended with status %d\n", status);
    std::exit(1);
  }
  return seconds;
}

struct Series {
  std::vector<double> us_per_case;
  double min() const { return *std::min_element(us_per_case.begin(), us_per_case.end()); }
  double median() const {
    std::vector<double> sorted = us_per_case;
    std::sort(sorted.begin(), sorted.end());
    return sorted[sorted.size() / 2];
  }
};

void print_row(const char* label, const Series& series, const Series& floor) {
  std::printf("%-28s %10.1f %10.1f   %5.2fx %5.2fx\n", label, series.min(), series.median(),
              series.min() / floor.min(), series.median() / floor.median());
}

std::size_t option_value(int argc, char** argv, std::string_view name, std::size_t fallback) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg.substr(0, name.size()) == name) return std::strtoul(arg.data() + name.size(), nullptr, 10);
  }
  return fallback;
}

}  // namespace

// The runner in process and thread mode against the bare spawn, for `cases`
// cases in interleaved rounds.
void compare_with_the_floor(std::size_t cases, std::size_t rounds) {
  Series floor_one;
  Series floor_two;
  Series process_one;
  Series process_two;
  Series thread_one;
  Series thread_two;
  Series true_floor;
  const double per_case = 1e6 / static_cast<double>(cases);
  for (std::size_t round = 0; round < rounds; ++round) {
    true_floor.us_per_case.push_back(true_floor_seconds(cases) * per_case);
    floor_one.us_per_case.push_back(floor_seconds(cases, 1) * per_case);
    process_one.us_per_case.push_back(runner_seconds(cases, "process", 1) * per_case);
    floor_two.us_per_case.push_back(floor_seconds(cases, 2) * per_case);
    process_two.us_per_case.push_back(runner_seconds(cases, "process", 2) * per_case);
    thread_one.us_per_case.push_back(runner_seconds(cases, "thread", 1) * per_case);
    thread_two.us_per_case.push_back(runner_seconds(cases, "thread", 2) * per_case);
  }
  std::printf("%zu trivial cases, %zu rounds, report to /dev/null\n", cases, rounds);
  std::printf("%-28s %10s %10s   %s\n", "microseconds per case", "min", "median",
              "over the floor (min, median)");
  print_row("floor, one at a time", floor_one, floor_one);
  print_row("process mode, 1 thread", process_one, floor_one);
  print_row("thread mode, 1 thread", thread_one, floor_one);
  print_row("floor, two at a time", floor_two, floor_two);
  print_row("process mode, 2 threads", process_two, floor_two);
  print_row("thread mode, 2 threads", thread_two, floor_two);
  print_row("/bin/true, one at a time", true_floor, true_floor);
  print_row("process mode, 1 thread", process_one, true_floor);
  print_row("thread mode, 1 thread", thread_one, true_floor);
  std::printf("process mode, 1 thread, over /bin/true (median): %.2fx\n",
              process_one.median() / true_floor.median());
  std::printf("process mode over thread mode (median): %.1fx with 1 thread, %.1fx with 2\n",
              process_one.median() / thread_one.median(), process_two.median() / thread_two.median());
}

// Process mode per case with a table of `small` and of `large` cases, given
// to run_main and registered, in interleaved rounds.
void compare_table_sizes(std::size_t small, std::size_t large, std::size_t rounds) {
  Series given_small;
  Series given_large;
  Series registered_small;
  Series registered_large;
  for (std::size_t round = 0; round < rounds; ++round) {
    given_small.us_per_case.push_back(runner_seconds(small, "process", 1) * 1e6 / static_cast<double>(small));
    given_large.us_per_case.push_back(runner_seconds(large, "process", 1) * 1e6 / static_cast<double>(large));
    registered_small.us_per_case.push_back(runner_seconds(small, "process", 1, true) * 1e6 /
                                           static_cast<double>(small));
    registered_large.us_per_case.push_back(runner_seconds(large, "process", 1, true) * 1e6 /
                                           static_cast<double>(large));
  }
  std::printf("\nprocess mode, 1 thread, by the table's size: %zu rounds\n", rounds);
  std::printf("%-28s %10s %10s   %s\n", "microseconds per case", "min", "median",
              "over the small table (min, median)");
  const std::string given_small_label = std::to_string(small) + " cases, table";
  const std::string given_large_label = std::to_string(large) + " cases, table";
  const std::string registered_small_label = std::to_string(small) + " cases, registered";
  const std::string registered_large_label = std::to_string(large) + " cases, registered";
  print_row(given_small_label.c_str(), given_small, given_small);
  print_row(given_large_label.c_str(), given_large, given_small);
  print_row(registered_small_label.c_str(), registered_small, registered_small);
  print_row(registered_large_label.c_str(), registered_large, registered_small);
}

int main(int argc, char** argv) {
  if (std::getenv(suite_variable) != nullptr) {
    if (argc > 1 && argv[1] == noop_argument) return 0;
    if (std::getenv(registered_variable) != nullptr) return gild::run_main(argc, argv);
    return gild::run_main(argc, argv, {.table = bench::static_table(suite_size())});
  }

  const std::size_t cases = std::min(option_value(argc, argv, "--cases=", 1000), bench::max_static_cases);
  const std::size_t rounds = option_value(argc, argv, "--rounds=", 5);
  const std::size_t small = std::min(option_value(argc, argv, "--small=", 10), bench::max_static_cases);
  const std::size_t large = std::min(option_value(argc, argv, "--large=", 10000), bench::max_static_cases);
  const std::size_t size_rounds = option_value(argc, argv, "--size-rounds=", 3);
  if (rounds > 0) compare_with_the_floor(cases, rounds);
  if (size_rounds > 0) compare_table_sizes(small, large, size_rounds);
  return 0;
}
