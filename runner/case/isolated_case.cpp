#include "case/isolated_case.hpp"

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <memory>

#include "case/case_record.hpp"
#include "case/case_run.hpp"
#include "case/channel.hpp"
#include "gild/decimal.hpp"
#include "gild/file_io.hpp"
#include "gild/unique_fd.hpp"
#include "options/isolation_settings.hpp"
#include "process/console_flush.hpp"
#include "process/exit_status.hpp"
#include "process/failure_report.hpp"
#include "process/run_guard.hpp"
#include "process/signal_default.hpp"

namespace gild {
namespace {

int stop_with(std::string_view text) {
  flush_standard_streams();
  (void)write_all(STDERR_FILENO, std::string("error: ").append(text).append("\n"));
  return status_failure;
}

}  // namespace

std::string isolated_case_text(const IsolatedCase& request) {
  std::string text = std::to_string(request.record_fd);
  text += ':';
  if (request.benchmark) text += 'b';
  if (request.hint_given) text += 'h';
  if (!request.benchmark && !request.hint_given) text += '-';
  text += ':';
  text += request.name;
  return text;
}

std::optional<IsolatedCase> parse_isolated_case(std::string_view text) {
  const std::size_t first = text.find(':');
  if (first == std::string_view::npos) return std::nullopt;
  const std::size_t second = text.find(':', first + 1);
  if (second == std::string_view::npos) return std::nullopt;
  const Expected<std::uint64_t, DecimalError> fd = parse_u64(text.substr(0, first));
  if (!fd || *fd > 1024) return std::nullopt;
  IsolatedCase request;
  request.record_fd = static_cast<int>(*fd);
  const std::string_view flags = text.substr(first + 1, second - first - 1);
  for (const char flag : flags) {
    if (flag == 'b') {
      request.benchmark = true;
    } else if (flag == 'h') {
      request.hint_given = true;
    } else if (flag != '-') {
      return std::nullopt;
    }
  }
  request.name = std::string(text.substr(second + 1));
  return request;
}

int run_isolated_case(const RunSettings& settings, std::span<const TestEntry> entries,
                      std::string_view text) {
  const std::optional<IsolatedCase> request = parse_isolated_case(text);
  if (!request)
    return stop_with(std::string(isolated_case_variable) + " is `" + std::string(text) + "`, not a case");
  const UniqueFd record_fd(request->record_fd);
  const TestEntry* found = nullptr;
  for (const TestEntry& entry : entries) {
    if (entry.name == request->name) found = &entry;
  }
  if (found == nullptr) return stop_with("no case is named `" + request->name + "`");

  // The process's own descriptors are the capture, so that what the case
  // writes to them directly is captured too, in order.
  RunSettings own = settings;
  own.no_capture = true;
  own.isolation = Isolation::Thread;
  own.case_timeout.reset();
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  // A fatal signal ends the process as it would without handlers, so that
  // the runner names it: a handler installed before main (a sanitizer's)
  // would turn it into an exit status. Thread mode's crash report replaces
  // such handlers too.
  for (const int fatal : {SIGSEGV, SIGBUS, SIGFPE, SIGILL}) set_default_action(fatal);
  if (request->hint_given) (void)claim_first_failure_report();

  CaseEntry entry{*found, request->benchmark ? NamePadding::PadOnRight : NamePadding::None};
  entry.ignore = false;
  auto channel = std::make_shared<ResultChannel>();
  FinishedTest finished = [&] {
    // As in a run: exit() fails the case, and SIGTERM (the runner's, at the
    // time limit or when it is interrupted itself) runs the clean-ups the
    // case registered before the process ends.
    const RunGuard guard;
    std::optional<WorkerThread> worker = run_case(own, false, 0, entry, channel);
    FinishedTest received = channel->receive();
    if (worker) (void)worker->join();
    return received;
  }();

  const bool gave_hint = !request->hint_given && !claim_first_failure_report();
  const CaseRecord record{std::move(finished.outcome), finished.exec_time, gave_hint};
  flush_standard_streams();
  if (write_all(record_fd.get(), serialize_record(record))) return status_failure;
  return status_success;
}

}  // namespace gild
