#pragma once
// Running and judging one case on a worker thread of its own.

#include <cstddef>
#include <memory>
#include <optional>

#include "case/channel.hpp"
#include "case/outcome.hpp"
#include "options/settings.hpp"
#include "process/worker_thread.hpp"

namespace gild {

// Starts one case and delivers exactly one FinishedTest for it through
// `sender`. Returns the worker's handle, or none when the case finished without
// a thread (its record was delivered before returning).
std::optional<WorkerThread> run_case(const RunSettings& settings, bool force_ignore, std::size_t id,
                                     const CaseEntry& entry, const std::shared_ptr<ResultChannel>& sender);

}  // namespace gild
