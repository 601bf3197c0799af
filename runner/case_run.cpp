// Placeholder until worker threads land: runs the case on the calling thread.
#include "case_run.hpp"

#include <exception>

namespace gild {

struct WorkerThread::State {};

WorkerThread::WorkerThread(std::shared_ptr<State> state) : state_(std::move(state)) {}
WorkerThread::WorkerThread(WorkerThread&&) noexcept = default;
WorkerThread& WorkerThread::operator=(WorkerThread&&) noexcept = default;
WorkerThread::~WorkerThread() = default;
bool WorkerThread::join() { return false; }

// The case has run and its record has been offered to the channel before this returns, so the
// empty handle tells the caller there is nothing to join.
std::optional<WorkerThread> run_case(const RunSettings&, bool force_ignore, std::size_t id,
                                     const CaseEntry& entry,
                                     const std::shared_ptr<ResultChannel>& sender) {
  // Starts as passed; the branches below overwrite the outcome only for an ignored or failed case.
  FinishedTest record{id, entry, TestOutcome::passed(), std::nullopt, {}};
  if (force_ignore || entry.entry.ignore) {
    record.outcome = TestOutcome::ignored();
  } else {
    try {
      const Result result = entry.entry.run.test();
      if (!result.is_ok()) record.outcome = TestOutcome::failed();
    } catch (...) {
      // Swallowing the exception lets control reach the send below; otherwise a receiver waiting
      // for this case's record could block forever.
      record.outcome = TestOutcome::failed();
    }
  }
  sender->send(std::move(record));
  return std::nullopt;
}

void install_failure_wrapper() {}
void remove_failure_wrapper() {}

}  // namespace gild
