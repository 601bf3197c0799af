#include "process/leftover_processes.hpp"

#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>

#include "gild/eintr.hpp"
#include "gild/unique_fd.hpp"

namespace gild {
namespace {

using Clock = std::chrono::steady_clock;

// Deep enough for any tree a case builds on purpose; a case that forks
// faster than it is killed stops here.
constexpr int max_rounds = 32;

int reap_poll_timeout(Clock::time_point deadline) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left <= 0 ? 0 : static_cast<int>(std::min<long long>(left, 1 << 30));
}

struct Killed {
  pid_t pid = 0;
  detail::UniqueFd pidfd;
};

// Waits until each of `killed` has ended or `deadline` has passed; reaps the
// ended and moves the rest to `unended`.
void reap(std::vector<Killed>& killed, Clock::time_point deadline, std::vector<pid_t>& unended) {
  std::vector<pollfd> watched;
  watched.reserve(killed.size());
  for (const Killed& each : killed) {
    if (each.pidfd) watched.push_back({each.pidfd.get(), POLLIN, 0});
  }
  std::size_t readable = 0;
  while (readable < watched.size()) {
    const int ready = detail::retry_on_eintr(
        [&] { return ::poll(watched.data(), watched.size(), reap_poll_timeout(deadline)); });
    if (ready <= 0) break;
    for (pollfd& each : watched) {
      if (each.fd >= 0 && each.revents != 0) {
        each.fd = -1;
        ++readable;
      }
    }
  }
  for (const Killed& each : killed) {
    int status = 0;
    // Without a pidfd (none to spare) it is reaped if it has ended, and else
    // found again by a later sweep.
    if (detail::retry_on_eintr([&] { return ::waitpid(each.pid, &status, WNOHANG); }) == 0 && each.pidfd) {
      unended.push_back(each.pid);
    }
  }
}

}  // namespace

void become_subreaper() noexcept { (void)::prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0); }

SubreaperScope::SubreaperScope() noexcept {
  (void)::prctl(PR_GET_CHILD_SUBREAPER, &previous_, 0, 0, 0);
  become_subreaper();
}

SubreaperScope::~SubreaperScope() { (void)::prctl(PR_SET_CHILD_SUBREAPER, previous_, 0, 0, 0); }

LeftoverSweep end_leftover_children(const std::function<bool(const ProcessStatus&)>& is_leftover,
                                    std::chrono::milliseconds patience, ChildrenOf of) {
  LeftoverSweep sweep;
  const Clock::time_point deadline = Clock::now() + patience;
  for (int round = 0; round < max_rounds && !has_no_children(); ++round) {
    std::vector<Killed> killed;
    for (const pid_t child : child_processes(of)) {
      if (std::find(sweep.unended.begin(), sweep.unended.end(), child) != sweep.unended.end()) continue;
      const std::optional<ProcessStatus> status = process_status(child);
      if (!status || !is_leftover(*status)) continue;
      // Not reaped yet, so the pid is still this child's: no other process
      // can be hit.
      Killed each{child, detail::UniqueFd(static_cast<int>(::syscall(SYS_pidfd_open, child, 0)))};
      if (!status->ended()) {
        sweep.ended.push_back({child, status->name});
        (void)::kill(child, SIGKILL);
      }
      killed.push_back(std::move(each));
    }
    if (killed.empty()) break;
    reap(killed, deadline, sweep.unended);
    if (!sweep.unended.empty()) break;
  }
  return sweep;
}

std::string ended_processes_text(std::span<const EndedProcess> ended) {
  // By pid: the rounds that found them are no one's business.
  std::vector<const EndedProcess*> in_order;
  in_order.reserve(ended.size());
  for (const EndedProcess& process : ended) in_order.push_back(&process);
  std::sort(in_order.begin(), in_order.end(),
            [](const EndedProcess* a, const EndedProcess* b) { return a->pid < b->pid; });
  std::string text;
  for (const EndedProcess* ended_process : in_order) {
    const EndedProcess& process = *ended_process;
    if (!text.empty()) text += ", ";
    text += std::to_string(process.pid);
    text += " (";
    for (const char c : process.name) {
      const auto byte = static_cast<unsigned char>(c);
      if (byte < 0x20 || byte == 0x7f) {
        constexpr char digits[] = "0123456789abcdef";
        text += "\\x";
        text += digits[byte >> 4];
        text += digits[byte & 0xf];
      } else {
        text += c;
      }
    }
    text += ')';
  }
  return text;
}

}  // namespace gild
