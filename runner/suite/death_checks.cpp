// Death checks: which child a check gets, and its failure texts.

#include <signal.h>
#include <string.h>  // sigabbrev_np

#include <mutex>
#include <regex>
#include <string>

#include "gild/death_checks.hpp"
#include "gild/debug_text.hpp"
#include "process/run_process.hpp"
#include "suite/case_checks.hpp"
#include "suite/death_child.hpp"
#include "suite/death_respawn.hpp"
#include "suite/failure_text.hpp"

namespace gild::detail {
namespace {

std::mutex g_offer_mutex;
std::shared_ptr<const DeathRespawn> g_offered;

// The death checks the case's thread has met so far. Each case has a
// thread of its own, never reused, so the count starts at 0 for each case,
// in the run's process as in the suite started again for one check.
thread_local std::size_t t_death_checks_met = 0;

std::string signal_text(int signal_number) {
  std::string text = "signal " + std::to_string(signal_number);
  if (const char* abbreviation = ::sigabbrev_np(signal_number))
    text.append(" (SIG").append(abbreviation).append(")");
  return text;
}

}  // namespace

DeathRespawnOffer::DeathRespawnOffer(std::shared_ptr<const DeathRespawn> respawn) {
  const std::lock_guard lock(g_offer_mutex);
  g_offered = std::move(respawn);
}

DeathRespawnOffer::~DeathRespawnOffer() {
  const std::lock_guard lock(g_offer_mutex);
  g_offered.reset();
}

std::shared_ptr<const DeathRespawn> offered_death_respawn() {
  const std::lock_guard lock(g_offer_mutex);
  return g_offered;
}

DeathEnd run_death_child(void (*call)(void*), void* callable) {
  const std::size_t index = t_death_checks_met++;
  if (const std::optional<std::size_t> requested = requested_death_check()) {
    // The suite started again for one check: the checks before it hold
    // here, and at that one this process becomes its child.
    if (index < *requested) {
      DeathEnd skipped;
      skipped.skipped = true;
      return skipped;
    }
    run_as_death_child(call, callable, death_status_fd, true);
  }
  // A process that runs other cases' threads is no safe parent of a fork;
  // the run offers to start the suite again instead.
  if (is_run_process()) {
    if (const std::shared_ptr<const DeathRespawn> respawn = offered_death_respawn()) {
      const TestEntry* entry = case_entry_of_this_thread();
      if (entry == nullptr) {
        DeathEnd end;
        end.message = "a death check runs on its case's own thread, and this thread is not one";
        return end;
      }
      return respawn_death_child(*respawn, *entry, index);
    }
  }
  return fork_death_child(call, callable);
}

std::string death_end_text(const DeathEnd& end) {
  switch (end.kind) {
    case DeathEnd::Kind::exited: return "exited with status " + std::to_string(end.value);
    case DeathEnd::Kind::killed: return "was killed by " + signal_text(end.value);
    case DeathEnd::Kind::returned: return "returned without ending its process";
    case DeathEnd::Kind::threw: return "threw without ending its process: " + end.message;
    case DeathEnd::Kind::not_reached:
      return "ran its case again but did not come to this check; it " + end.message;
    case DeathEnd::Kind::not_started: break;
  }
  return "could not be started: " + end.message;
}

bool death_stderr_matches(std::string_view standard_error, std::string_view pattern, std::string& error) {
  if (pattern.empty()) return true;
  try {
    const std::regex expression(pattern.begin(), pattern.end(), std::regex::ECMAScript);
    return std::regex_search(standard_error.begin(), standard_error.end(), expression);
  } catch (const std::regex_error& thrown) {
    error = thrown.what();
    return false;
  }
}

Verdict death_failure(std::string_view assertion, const DeathEnd& end, bool ended_as_asked,
                      const std::string_view* pattern, bool name_pattern) {
  std::string error;
  const bool matched = pattern == nullptr || death_stderr_matches(end.standard_error, *pattern, error);
  if (!error.empty()) {
    return "the death check's pattern " + quoted_text(*pattern) + " is not a regular expression: " + error;
  }
  if (ended_as_asked && matched) return std::nullopt;
  const std::string child = death_end_text(end);
  const std::string standard_error = quoted_text(end.standard_error);
  if (pattern == nullptr) return failure_text(assertion, {}, {{"child", child}, {"stderr", standard_error}});
  const std::string shown_pattern = quoted_text(*pattern);
  const std::string whole = std::string(assertion) + (name_pattern ? " and stderr matches pattern" : "");
  return failure_text(whole, {}, {{"child", child}, {"stderr", standard_error}, {"pattern", shown_pattern}});
}

Verdict exits_failure(const DeathEnd& end, int status, const std::string_view* pattern) {
  const bool as_asked = end.kind == DeathEnd::Kind::exited && end.value == status;
  return death_failure("exits with status " + std::to_string(status), end, as_asked, pattern);
}

Verdict killed_by_failure(const DeathEnd& end, int signal_number, const std::string_view* pattern) {
  const bool as_asked = end.kind == DeathEnd::Kind::killed && end.value == signal_number;
  return death_failure("killed by " + signal_text(signal_number), end, as_asked, pattern);
}

}  // namespace gild::detail
