#include "execution.hpp"

#include <chrono>
#include <cstdio>
#include <exception>
#include <iostream>
#include <string>

#include "failure_report.hpp"
#include "gild/gild.hpp"
#include "options.hpp"

namespace gild {
namespace {

// A first, sequential runner: every entry in table order on this thread.
// The full runner (worker threads, capture, the report formats) replaces it.
int run_sequentially(std::span<const TestEntry> entries) {
  const auto start = std::chrono::steady_clock::now();
  std::string failures_text;
  std::vector<std::string> failed_names;
  std::size_t passed = 0;
  std::cout << "\nrunning " << entries.size() << (entries.size() == 1 ? " test\n" : " tests\n");
  for (const TestEntry& entry : entries) {
    std::cout << "test " << entry.name << " ... " << std::flush;
    std::string message;
    std::string position = std::string(entry.source_path) + ":" + std::to_string(entry.start_line) +
                           ":" + std::to_string(entry.start_col);
    bool ok = false;
    try {
      const Result result = entry.run.test != nullptr ? entry.run.test() : Result::ok();
      ok = result.is_ok();
      if (!ok) message = result.error_message();
    } catch (const Failure& failure) {
      message = failure.message();
      position = std::string(failure.where().file_name()) + ":" +
                 std::to_string(failure.where().line()) + ":" +
                 std::to_string(failure.where().column());
    } catch (const std::exception& error) {
      message = error.what();
    }
    if (ok) {
      ++passed;
      std::cout << "ok\n";
    } else {
      std::cout << "FAILED\n";
      failed_names.emplace_back(entry.name);
      failures_text += "---- " + std::string(entry.name) + " stdout ----\n\nthread '" +
                       std::string(entry.name) + "' failed at " + position + ":\n" + message + "\n\n";
    }
  }
  if (!failed_names.empty()) {
    std::cout << "\nfailures:\n\n" << failures_text << "\nfailures:\n";
    for (const std::string& name : failed_names) std::cout << "    " << name << "\n";
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  char elapsed[32];
  std::snprintf(elapsed, sizeof elapsed, "%.2fs", seconds);
  std::cout << "\ntest result: " << (failed_names.empty() ? "ok" : "FAILED") << ". " << passed
            << " passed; " << failed_names.size() << " failed; 0 ignored; 0 measured; 0 filtered out; finished in "
            << elapsed << "\n\n" << std::flush;
  return failed_names.empty() ? 0 : 101;
}

}  // namespace

int run_main(std::span<const TestEntry> entries) { return run_main(entries, {}); }

int run_main(std::span<const TestEntry> entries, const std::vector<std::string>& args) {
  const CommandLineOutcome outcome = parse_command_line(args);
  switch (outcome.kind) {
    case CommandLineOutcome::Kind::HelpShown:
      std::cout << outcome.output << std::flush;
      return 0;
    case CommandLineOutcome::Kind::UsageError:
      std::cerr << "error: " << outcome.message << "\n";
      return 101;
    case CommandLineOutcome::Kind::EnvironmentError:
      fail_on_main_thread(outcome.message, outcome.where);
    case CommandLineOutcome::Kind::Settings:
      break;
  }
  std::cout << outcome.output;
  return run_sequentially(entries);
}

}  // namespace gild
