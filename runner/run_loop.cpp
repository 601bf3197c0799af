/*
 * Runs the selected cases and reports progress as events to a handler, whose failure ends the
 * loop. Entries are first split into ordinary cases and benchmarks; the cases run one at a time or
 * on several workers, and benchmarks follow only if that part was not cut short. Workers send
 * their results through a shared channel, and ids match each result to its case. A worker is
 * joined before its case is reported as finished, because the end of the thread can still change
 * the outcome. The return value counts cases still running when the loop gave up.
 */
#include "run_loop.hpp"

#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "case_run.hpp"
#include "channel.hpp"
#include "failure_report.hpp"
#include "selection.hpp"
#include "shuffle.hpp"

namespace gild {
namespace {

using Clock = ResultChannel::Clock;

// The id is the position in selection order, counted across both lists: a test, a benchmark and a
// test under --bench get 0, 1 and 2, so the ordinary cases hold 0 and 2. Shuffling moves the id
// along with its entry.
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

// Joins the case's worker; a thread that failed after its case passed turns
// the pass into a failure.
void check_worker(std::optional<WorkerThread>& worker, FinishedTest& record) {
  if (worker) apply_worker_end(worker->join(), record.outcome);
}

class Loop {
 public:
  Loop(const RunSettings& settings, const LoopConfig& config, const RunEventHandler& handle)
      : settings_(settings), config_(config), handle_(handle), channel_(std::make_shared<ResultChannel>()),
        force_ignore_(!settings.run_tests) {}

  // The number of cases abandoned.
  std::size_t run(std::span<const TestEntry> entries) {
    Schedule schedule = build_schedule(settings_, entries);
    if (emit(FilteredOut{entries.size() - schedule.selected})) return abandoned_;
    const std::optional<std::uint64_t> seed = run_shuffle_seed(settings_);
    if (emit(RunStart{schedule.selected, seed})) return abandoned_;
    // Only the ordinary cases are shuffled, and only after RunStart has announced the seed.
    if (seed) {
      shuffle_order(*seed, schedule.cases, [](const ScheduledCase& item) { return item.entry.name; });
    }
    // A worker count of 0 also takes the one-at-a-time path; in run_many it would start nothing
    // and wait for a result that never comes.
    const bool finished = config_.workers <= 1 ? run_one_at_a_time(schedule.cases) : run_many(schedule.cases);
    if (finished && settings_.run_benchmarks) run_benchmarks(schedule.benchmarks);
    return abandoned_;
  }

 private:
  // True when the handler failed; the loop then ends and stops listening, so
  // late deliveries of abandoned workers fail.
  bool emit(RunEvent&& event) {
    if (handle_(std::move(event))) {
      channel_->release_receiver();
      return true;
    }
    return false;
  }

  // Valid only while a single case is outstanding, since the next record in the channel must then
  // belong to it.
  FinishedTest receive_from(std::size_t expected_id) {
    FinishedTest record = channel_->receive();
    if (record.id != expected_id) {
      fail_on_main_thread("internal error: received the result of case " + std::to_string(record.id) +
                          " while case " + std::to_string(expected_id) + " was running");
    }
    return record;
  }

  // Returns false when the loop ended early (error or fail-fast stop).
  bool run_one_at_a_time(std::deque<ScheduledCase>& cases) {
    while (!cases.empty()) {
      ScheduledCase next = std::move(cases.front());
      cases.pop_front();
      if (emit(CaseStarted{next.entry})) return false;
      std::optional<WorkerThread> worker = run_case(settings_, force_ignore_, next.id, next.entry, channel_);
      // The thread sends its record before it ends, so joining it first waits
      // no longer and takes the record without a second sleep.
      const bool thread_failed = worker && worker->join();
      FinishedTest record = receive_from(next.id);
      // Applied before the fail-fast check, so a thread that failed after its case passed stops
      // the run too.
      apply_worker_end(thread_failed, record.outcome);
      // Worked out before the record is moved into the event; the failing case is still reported
      // before the loop stops.
      const bool stop = settings_.fail_fast && record.outcome.is_failure();
      if (emit(CaseFinished{std::move(record)})) return false;
      if (stop) return false;
    }
    return true;
  }

  // Holds its own entry because the timeout event needs one while the case is still running and
  // has no record yet.
  struct Deadline {
    std::size_t id = 0;
    CaseEntry entry;
    Clock::time_point at;
  };

  bool run_many(std::deque<ScheduledCase>& cases) {
    std::unordered_map<std::size_t, std::optional<WorkerThread>> running;
    std::deque<Deadline> deadlines;  // start order, so the front is the earliest
    // Counts what is left in running. A case whose start event failed has not been added yet, and
    // one whose finish was just reported is already erased, so neither is counted.
    const auto abandon = [&] {
      abandoned_ = running.size();
      return false;
    };
    while (!running.empty() || !cases.empty()) {
      while (running.size() < config_.workers && !cases.empty()) {
        ScheduledCase next = std::move(cases.front());
        cases.pop_front();
        // Every case gets the same allowance from a steady clock, which is what keeps the
        // deadlines in start order. It is read before the start event, so time spent in the
        // handler counts too.
        const Clock::time_point deadline =
            Clock::now() + std::chrono::duration_cast<Clock::duration>(config_.long_running_mark);
        if (emit(CaseStarted{next.entry})) return abandon();
        std::optional<WorkerThread> worker =
            run_case(settings_, force_ignore_, next.id, next.entry, channel_);
        running.emplace(next.id, std::move(worker));
        deadlines.push_back({next.id, std::move(next.entry), deadline});
      }

      std::optional<FinishedTest> record;
      while (!record) {
        // Every running case has already passed its mark, so there is nothing left to wake up for
        // but a result.
        if (deadlines.empty()) {
          record = channel_->receive();
          break;
        }
        record = channel_->receive_until(deadlines.front().at);
        const Clock::time_point now = Clock::now();
        while (!deadlines.empty() && deadlines.front().at <= now) {
          Deadline due = std::move(deadlines.front());
          deadlines.pop_front();
          // A finished case leaves its deadline in the queue, and this check drops it silently.
          // With a mark of 60 s, a case started at 0 and done at 10 s causes only a wake-up at 60
          // s, while one started at 5 s and still running is reported at 65 s. Popping the
          // deadline first limits each case to one timeout event.
          if (running.contains(due.id) && emit(CaseTimeout{std::move(due.entry)})) return abandon();
        }
      }

      const auto found = running.find(record->id);
      if (found == running.end()) {
        fail_on_main_thread("internal error: received the result of case " + std::to_string(record->id) +
                            ", which is not running");
      }
      // Taken out of the map before the join and the events, so that an early end below does not
      // count this case as abandoned.
      std::optional<WorkerThread> worker = std::move(found->second);
      running.erase(found);
      check_worker(worker, *record);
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
      // Passes false rather than force_ignore_, so benchmarks are not force-ignored when ordinary
      // tests are switched off.
      std::optional<WorkerThread> worker = run_case(settings_, false, next.id, next.entry, channel_);
      FinishedTest record = receive_from(next.id);
      check_worker(worker, record);
      if (emit(CaseFinished{std::move(record)})) return;
    }
  }

  // These three are references, so the caller's objects must outlive the loop.
  const RunSettings& settings_;
  const LoopConfig& config_;
  const RunEventHandler& handle_;
  // Workers hold copies; the loop keeps its own for the whole run.
  std::shared_ptr<ResultChannel> channel_;
  const bool force_ignore_;
  // Set only by run_many; a run with one worker, or one stopped during the benchmarks, leaves it
  // at 0.
  std::size_t abandoned_ = 0;
};

}  // namespace

void apply_worker_end(bool thread_failed, TestOutcome& outcome) {
  // Other outcomes stay as they are, so a case that already failed keeps its own kind and message.
  if (thread_failed && outcome.kind == OutcomeKind::Passed) {
    outcome = TestOutcome::failed_with_message(std::string(after_success_text));
  }
}

std::size_t run_execution_loop(const RunSettings& settings, std::span<const TestEntry> entries,
                               const LoopConfig& config, const RunEventHandler& handle) {
  return Loop(settings, config, handle).run(entries);
}

}  // namespace gild
