/*
 * Replaces pthread_create so that a thread started by a case's thread works for the same case. The
 * creator packs the start routine, its argument and the case's record into a heap block, which
 * start_for_case unpacks on the new thread before it calls run_for_case.
 */
#include "suite/thread_start.hpp"

#include <pthread.h>

#include <cerrno>
#include <memory>
#include <utility>

#include "process/thread_create.hpp"
#include "suite/case_checks.hpp"

namespace gild::detail {

const char thread_start_anchor = 0;

namespace {

// What the new thread needs, made on the creating thread and freed by the
// new one as it starts.
struct StartedForCase {
  void* (*start)(void*);
  void* argument;
  std::shared_ptr<CaseRecord> record;
};

void* start_for_case(void* block) {
  std::unique_ptr<StartedForCase> started(static_cast<StartedForCase*>(block));
  void* (*const start)(void*) = started->start;
  void* const argument = started->argument;
  std::shared_ptr<CaseRecord> record = std::move(started->record);
  // The block goes before the start routine runs, which may last long or end in pthread_exit.
  started.reset();
  return run_for_case(std::move(record), start, argument);
}

}  // namespace
}  // namespace gild::detail

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*start)(void*),
                              void* argument) noexcept {
  gild::detail::CaseThreadState* const creator = gild::detail::current_case_state();
  if (creator == nullptr) return gild::create_thread_directly(thread, attributes, start, argument);
  std::unique_ptr<gild::detail::StartedForCase> started;
  try {
    started = std::make_unique<gild::detail::StartedForCase>(
        gild::detail::StartedForCase{start, argument, creator->lend()});
  } catch (...) {
    return EAGAIN;  // out of memory, as pthread_create says it
  }
  const int status =
      gild::create_thread_directly(thread, attributes, &gild::detail::start_for_case, started.get());
  // On success the new thread owns the block and may have freed it already; on failure `started`
  // still frees it.
  if (status == 0) (void)started.release();
  return status;
}
