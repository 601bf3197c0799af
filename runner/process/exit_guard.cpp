#include "process/exit_guard.hpp"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include "gild/file_io.hpp"
#include "process/capture.hpp"
#include "process/escapable_call.hpp"
#include "process/exit_status.hpp"
#include "process/park_forever.hpp"
#include "process/process_end.hpp"
#include "process/run_process.hpp"
#include "process/running_cases.hpp"

namespace gild {
namespace {

std::atomic<int> g_active_guards{0};

// A child forked by a case inherits the handlers but must exit as it asked.
bool run_in_progress_here() noexcept { return g_active_guards.load() > 0 && is_run_process(); }

[[noreturn]] void end_run_by_exit(std::optional<int> status) {
  // The first exit call of a run ends it; a later one waits for the process to end.
  if (!claim_process_end(ProcessEnding::with_status(status_failure))) park_forever();
  // What a case left in the C streams comes before what the runner adds.
  std::fflush(stdout);
  std::fflush(stderr);
  const std::vector<RunningCaseCopy> running = running_cases();
  std::optional<std::string_view> caller;
  std::vector<std::string_view> names;
  for (const RunningCaseCopy& item : running) {
    names.push_back(item.name);
    if (item.on_calling_thread) caller = item.name;
  }
  const std::string line = exit_error_line(exit_call_text(status), caller, names);

  // Nothing the other threads write may follow the last words.
  const CrashConsole console = freeze_console_output();
  for (const RunningCaseCopy& item : running) {
    if (!caller || item.on_calling_thread) (void)detail::write_all(console.out, item.output);
  }
  (void)detail::write_all(console.err, line);
  finish_process_end();
}

// While the process is ending, a clean-up's exit() only leaves that clean-up
// and any other thread's waits for the end.
void on_exit_during_run(int status, void*) {
  if (process_end_claimed()) {
    escape_if_in_escapable_call();
    if (!this_thread_ends_process()) park_forever();
    return;
  }
  if (run_in_progress_here()) end_run_by_exit(status);
}

void on_quick_exit_during_run() {
  if (process_end_claimed()) {
    escape_if_in_escapable_call();
    if (!this_thread_ends_process()) park_forever();
    return;
  }
  if (run_in_progress_here()) end_run_by_exit(std::nullopt);
}

}  // namespace

ExitGuard::ExitGuard() {
  static std::once_flag registered;
  std::call_once(registered, [] {
    // Without them a call to exit stays unguarded; the run itself goes on.
    (void)::on_exit(&on_exit_during_run, nullptr);
    (void)std::at_quick_exit(&on_quick_exit_during_run);
  });
  g_active_guards.fetch_add(1);
}

ExitGuard::~ExitGuard() { g_active_guards.fetch_sub(1); }

std::string exit_call_text(std::optional<int> status) {
  return status ? "exit(" + std::to_string(*status) + ")" : std::string("quick_exit()");
}

std::string exit_error_line(std::string_view call, std::optional<std::string_view> caller,
                            const std::vector<std::string_view>& running) {
  std::string line = "error: ";
  if (caller) {
    line.append("test ").append(*caller).append(" called ").append(call);
    line.append(" while the run was in progress\n");
    return line;
  }
  line.append("a thread that is not a test's called ").append(call);
  if (running.empty()) {
    line.append(" while the run was in progress\n");
    return line;
  }
  line.append(running.size() == 1 ? " while test " : " while tests ");
  for (std::size_t i = 0; i < running.size(); ++i) {
    if (i > 0) line.append(", ");
    line.append(running[i]);
  }
  line.append(running.size() == 1 ? " was running\n" : " were running\n");
  return line;
}

}  // namespace gild
