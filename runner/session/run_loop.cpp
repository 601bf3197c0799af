#include "session/run_loop.hpp"

#include <algorithm>
#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "case/case_process.hpp"
#include "case/case_run.hpp"
#include "case/channel.hpp"
#include "case/death_check_offer.hpp"
#include "case/judge.hpp"
#include "options/selection.hpp"
#include "options/shuffle.hpp"
#include "process/failure_report.hpp"
#include "process/running_cases.hpp"
#include "session/case_locks.hpp"

namespace gild {
namespace {

using Clock = ResultChannel::Clock;

struct ScheduledCase {
  std::size_t id = 0;
  CaseEntry entry;
};

struct Schedule {
  std::deque<ScheduledCase> cases;
  std::vector<ScheduledCase> benchmarks;
  std::size_t selected = 0;
};

Schedule build_schedule(const RunSettings& settings, std::span<const TestEntry> entries) {
  Schedule schedule;
  std::size_t next_id = 0;
  for (TestEntry& entry : select_entries(settings, entries)) {
    ++schedule.selected;
    // Without --bench a benchmark runs its body once as an ordinary case.
    if (settings.run_benchmarks && entry.run.is_benchmark()) {
      schedule.benchmarks.push_back({next_id++, CaseEntry{std::move(entry), NamePadding::PadOnRight}});
    } else {
      schedule.cases.push_back({next_id++, CaseEntry{std::move(entry), NamePadding::None}});
    }
  }
  return schedule;
}

// Threads whose records have arrived, and so are ending: each sent its record
// with its own end judged in, so nothing waits for them before the case is
// reported and the next one starts. Joined once that is under way.
class EndingWorkers {
 public:
  EndingWorkers() = default;
  EndingWorkers(const EndingWorkers&) = delete;
  EndingWorkers& operator=(const EndingWorkers&) = delete;
  ~EndingWorkers() { join_all(); }

  void add(std::optional<WorkerThread> worker) {
    if (worker) workers_.push_back(std::move(*worker));
  }
  void join_all() {
    for (WorkerThread& worker : workers_) (void)worker.join();
    workers_.clear();
  }

 private:
  std::vector<WorkerThread> workers_;
};

class Loop {
 public:
  Loop(const RunSettings& settings, std::span<const TestEntry> entries, const LoopConfig& config,
       const RunEventHandler& handle)
      : settings_(settings), config_(config), handle_(handle), channel_(std::make_shared<ResultChannel>()),
        force_ignore_(!settings.run_tests),
        all_in_processes_(settings.isolation == Isolation::Process && !settings.force_run_in_process),
        processes_(all_in_processes_ || any_isolated(settings, entries)
                       ? make_case_processes(settings, entries)
                       : nullptr),
        death_checks_(settings, entries) {
    // A process is ended at its limit by the thread that waits for it; a
    // thread cannot be ended, only left behind.
    if (!all_in_processes_) hard_limit_ = settings.case_timeout;
  }

  // The number of cases abandoned.
  std::size_t run(std::span<const TestEntry> entries) {
    Schedule schedule = build_schedule(settings_, entries);
    if (emit(FilteredOut{entries.size() - schedule.selected})) return abandoned();
    const std::optional<std::uint64_t> seed = run_shuffle_seed(settings_);
    if (emit(RunStart{schedule.selected, seed})) return abandoned();
    if (seed) {
      shuffle_order(*seed, schedule.cases, [](const ScheduledCase& item) { return item.entry.name; });
    }
    const bool finished = config_.workers <= 1 ? run_one_at_a_time(schedule.cases) : run_many(schedule.cases);
    if (finished && settings_.run_benchmarks) run_benchmarks(schedule.benchmarks);
    return abandoned();
  }

 private:
  // Cases cut off at their hard limit are abandoned too: their threads run on.
  std::size_t abandoned() const { return abandoned_ + cut_off_.size(); }

  // --force-run-in-process keeps even a case marked isolated on a thread.
  static bool any_isolated(const RunSettings& settings, std::span<const TestEntry> entries) {
    if (settings.force_run_in_process) return false;
    return std::any_of(entries.begin(), entries.end(), [](const TestEntry& entry) { return entry.isolated; });
  }

  bool in_process(const CaseEntry& entry) const {
    return processes_ && (all_in_processes_ || entry.isolated);
  }

  // The hard limit that the loop keeps for `entry`: a case in a process has
  // its limit kept by the thread that waits for the process.
  std::optional<Duration> thread_limit(const CaseEntry& entry) const {
    return in_process(entry) ? std::nullopt : hard_limit_;
  }

  std::optional<WorkerThread> start(const ScheduledCase& next, bool force_ignore) {
    if (in_process(next.entry)) {
      return run_case_in_process(processes_, settings_, force_ignore, next.id, next.entry, channel_);
    }
    return run_case(settings_, force_ignore, next.id, next.entry, channel_);
  }

  // The failure of a case whose thread outlived the hard limit, with what it
  // has printed so far; its record, should it ever come, is dropped.
  FinishedTest cut_off(std::size_t id, const CaseEntry& entry) {
    cut_off_.insert(id);
    std::string output;
    for (RunningCaseCopy& running : running_cases()) {
      if (running.name == entry.name) output = std::move(running.output);
    }
    std::optional<Duration> exec_time;
    if (settings_.time_limits) exec_time = *hard_limit_;
    return {id, entry, TestOutcome::failed_with_message(time_limit_exceeded_text(*hard_limit_)), exec_time,
            std::move(output)};
  }

  FinishedTest receive_live() {
    for (;;) {
      FinishedTest record = channel_->receive();
      if (!cut_off_.contains(record.id)) return record;
    }
  }

  std::optional<FinishedTest> receive_live_until(Clock::time_point deadline) {
    for (;;) {
      std::optional<FinishedTest> record = channel_->receive_until(deadline);
      if (!record || !cut_off_.contains(record->id)) return record;
    }
  }

  // True when the handler failed; the loop then ends and stops listening, so
  // late deliveries of abandoned workers fail.
  bool emit(RunEvent&& event) {
    if (handle_(std::move(event))) {
      channel_->release_receiver();
      return true;
    }
    return false;
  }

  FinishedTest receive_from(std::size_t expected_id) {
    FinishedTest record = receive_live();
    if (record.id != expected_id) {
      fail_on_main_thread("internal error: received the result of case " + std::to_string(record.id) +
                          " while case " + std::to_string(expected_id) + " was running");
    }
    return record;
  }

  // Returns false when the loop ended early (error or fail-fast stop).
  bool run_one_at_a_time(std::deque<ScheduledCase>& cases) {
    EndingWorkers ending;
    while (!cases.empty()) {
      ScheduledCase next = std::move(cases.front());
      cases.pop_front();
      if (emit(CaseStarted{next.entry})) return false;
      std::optional<WorkerThread> worker = start(next, force_ignore_);
      ending.join_all();
      FinishedTest record;
      if (const std::optional<Duration> hard_limit = thread_limit(next.entry)) {
        const Clock::time_point limit =
            Clock::now() + std::chrono::duration_cast<Clock::duration>(*hard_limit);
        if (std::optional<FinishedTest> arrived = receive_live_until(limit)) {
          record = std::move(*arrived);
          ending.add(std::move(worker));
        } else {
          record = cut_off(next.id, next.entry);
          worker.reset();
        }
      } else {
        record = receive_from(next.id);
        ending.add(std::move(worker));
      }
      const bool stop = settings_.fail_fast && record.outcome.is_failure();
      if (emit(CaseFinished{std::move(record)})) return false;
      if (stop) return false;
    }
    return true;
  }

  struct Deadline {
    std::size_t id = 0;
    CaseEntry entry;
    Clock::time_point at;
  };

  bool run_many(std::deque<ScheduledCase>& cases) {
    EndingWorkers ending;
    std::unordered_map<std::size_t, std::optional<WorkerThread>> running;
    std::deque<Deadline> deadlines;  // start order, so the front is the earliest
    std::deque<Deadline> hard_deadlines;
    const auto abandon = [&] {
      abandoned_ = running.size();
      return false;
    };
    // Only a schedule with a lock in it looks past the front of the queue.
    const bool locked = std::any_of(cases.begin(), cases.end(), [](const ScheduledCase& item) {
      return CaseLocks::any_declared(item.entry);
    });
    CaseLocks locks;
    while (!running.empty() || !cases.empty()) {
      while (running.size() < config_.workers && !cases.empty()) {
        auto chosen = cases.begin();
        if (locked) {
          // A case whose lock is held waits, in its place, for the record
          // that frees it; the loop waits on the channel as it always does.
          chosen = std::find_if(cases.begin(), cases.end(),
                                [&locks](const ScheduledCase& item) { return locks.can_start(item.entry); });
          if (chosen == cases.end()) break;
          locks.take(chosen->entry);
        }
        ScheduledCase next = std::move(*chosen);
        cases.erase(chosen);
        const Clock::time_point deadline =
            Clock::now() + std::chrono::duration_cast<Clock::duration>(config_.long_running_mark);
        if (emit(CaseStarted{next.entry})) return abandon();
        std::optional<WorkerThread> worker = start(next, force_ignore_);
        running.emplace(next.id, std::move(worker));
        if (const std::optional<Duration> hard_limit = thread_limit(next.entry)) {
          hard_deadlines.push_back(
              {next.id, next.entry, Clock::now() + std::chrono::duration_cast<Clock::duration>(*hard_limit)});
        }
        deadlines.push_back({next.id, std::move(next.entry), deadline});
      }
      ending.join_all();

      std::optional<FinishedTest> record;
      bool cut_any = false;
      while (!record && !cut_any) {
        std::optional<Clock::time_point> wake;
        if (!deadlines.empty()) wake = deadlines.front().at;
        if (!hard_deadlines.empty() && (!wake || hard_deadlines.front().at < *wake)) {
          wake = hard_deadlines.front().at;
        }
        if (!wake) {
          record = receive_live();
          break;
        }
        record = receive_live_until(*wake);
        if (record) break;
        const Clock::time_point now = Clock::now();
        while (!deadlines.empty() && deadlines.front().at <= now) {
          Deadline due = std::move(deadlines.front());
          deadlines.pop_front();
          if (running.contains(due.id) && emit(CaseTimeout{std::move(due.entry)})) return abandon();
        }
        while (!hard_deadlines.empty() && hard_deadlines.front().at <= now) {
          Deadline due = std::move(hard_deadlines.front());
          hard_deadlines.pop_front();
          if (running.erase(due.id) == 0) continue;
          // Its thread runs on, abandoned; the cases after it cannot wait
          // for a record that may never come.
          if (locked) locks.release(due.entry);
          cut_any = true;
          if (emit(CaseFinished{cut_off(due.id, due.entry)})) return abandon();
          if (settings_.fail_fast) return abandon();
        }
      }
      if (!record) continue;

      const auto found = running.find(record->id);
      if (found == running.end()) {
        fail_on_main_thread("internal error: received the result of case " + std::to_string(record->id) +
                            ", which is not running");
      }
      ending.add(std::move(found->second));
      running.erase(found);
      if (locked) locks.release(record->entry);
      const bool stop = settings_.fail_fast && record->outcome.is_failure();
      if (emit(CaseFinished{std::move(*record)})) return abandon();
      if (stop) return abandon();
    }
    return true;
  }

  // One at a time, in selection order; fail-fast does not apply here.
  void run_benchmarks(std::vector<ScheduledCase>& benchmarks) {
    for (ScheduledCase& next : benchmarks) {
      if (emit(CaseStarted{next.entry})) return;
      std::optional<WorkerThread> worker = start(next, false);
      FinishedTest record = receive_from(next.id);
      if (worker) (void)worker->join();
      if (emit(CaseFinished{std::move(record)})) return;
    }
  }

  const RunSettings& settings_;
  const LoopConfig& config_;
  const RunEventHandler& handle_;
  // Workers hold copies; the loop keeps its own for the whole run.
  std::shared_ptr<ResultChannel> channel_;
  const bool force_ignore_;
  const bool all_in_processes_;
  // Made when any case of the run goes to a process of its own.
  std::shared_ptr<CaseProcesses> processes_;
  const DeathCheckOffer death_checks_;
  std::optional<Duration> hard_limit_;  // for the cases on threads
  std::unordered_set<std::size_t> cut_off_;
  std::size_t abandoned_ = 0;
};

}  // namespace

std::size_t run_execution_loop(const RunSettings& settings, std::span<const TestEntry> entries,
                               const LoopConfig& config, const RunEventHandler& handle) {
  return Loop(settings, entries, config, handle).run(entries);
}

}  // namespace gild
