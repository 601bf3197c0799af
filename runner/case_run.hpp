#pragma once
// Running and judging one case on a worker thread of its own.

#include <cstddef>
#include <memory>
#include <optional>

#include "channel.hpp"
#include "outcome.hpp"
#include "settings.hpp"

namespace gild {

// The worker thread of one case. The loop joins it after the case's record has
// arrived; a handle dropped without join (an abandoned worker) detaches.
class WorkerThread {
 public:
  WorkerThread(WorkerThread&& other) noexcept;
  WorkerThread& operator=(WorkerThread&& other) noexcept;
  WorkerThread(const WorkerThread&) = delete;
  WorkerThread& operator=(const WorkerThread&) = delete;
  ~WorkerThread();

  // Waits for the thread to end; true when it ended by an uncaught failure.
  bool join();

 private:
  struct State;
  explicit WorkerThread(std::shared_ptr<State> state);
  friend std::optional<WorkerThread> run_case(const RunSettings&, bool, std::size_t,
                                              const CaseEntry&,
                                              const std::shared_ptr<ResultChannel>&);
  std::shared_ptr<State> state_;
};

// Starts one case and delivers exactly one FinishedTest for it through
// `sender`. Returns the worker's handle, or none when the case finished without
// a thread (its record was delivered before returning).
std::optional<WorkerThread> run_case(const RunSettings& settings, bool force_ignore, std::size_t id,
                                     const CaseEntry& entry,
                                     const std::shared_ptr<ResultChannel>& sender);

// Bracket a run with capture: while installed, a failure that ends the process
// first writes the failing case's captured output to standard output.
void install_failure_wrapper();
void remove_failure_wrapper();

}  // namespace gild
