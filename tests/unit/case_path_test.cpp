// What the runner does on a case's own thread: for a case that allocates
// nothing, nothing either (no allocator state for the thread to set up and
// tear down), and an alternate signal stack while the case runs.
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <optional>

#include "case/case_run.hpp"
#include "process/capture.hpp"
#include "process/crash_wrapper.hpp"
#include "process/worker_thread.hpp"

namespace {

// Allocations and frees through operator new and delete on threads other than
// the one that set `g_counting_thread`, while counting.
std::atomic<bool> g_counting{false};
pthread_t g_counting_thread{};
std::atomic<int> g_other_thread_allocations{0};
std::atomic<int> g_other_thread_frees{0};

[[maybe_unused]] bool counts_here() {
  return g_counting.load() && !::pthread_equal(::pthread_self(), g_counting_thread);
}

}  // namespace

// clang links ThreadSanitizer's own operator new and delete into the
// executable, where they cannot be replaced: the counting tests need a build
// without it.
#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define CASE_PATH_COUNTS_ALLOCATIONS 0
#endif
#endif
#ifndef CASE_PATH_COUNTS_ALLOCATIONS
#define CASE_PATH_COUNTS_ALLOCATIONS 1
#endif

#if CASE_PATH_COUNTS_ALLOCATIONS
void* operator new(std::size_t size) {
  if (counts_here()) ++g_other_thread_allocations;
  if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
  throw std::bad_alloc();
}

namespace {

void release(void* memory) noexcept {
  if (memory != nullptr && counts_here()) ++g_other_thread_frees;
  std::free(memory);
}

}  // namespace

// Both forms free directly: an optimised build that sees one call the other
// on memory from the inlined operator new above warns of a mismatch.
void operator delete(void* memory) noexcept { release(memory); }

void operator delete(void* memory, std::size_t) noexcept { release(memory); }
#endif

namespace {

using gild::CaseEntry;
using gild::NamePadding;
using gild::ResultChannel;
using gild::RunSettings;
using gild::TestEntry;

stack_t g_seen_signal_stack{};

gild::Result trivial() { return gild::Result::ok(); }

gild::Result notes_signal_stack() {
  ::sigaltstack(nullptr, &g_seen_signal_stack);
  return gild::Result::ok();
}

TestEntry entry_for(std::string_view name, gild::TestFunction function) {
  TestEntry entry;
  entry.name = name;
  entry.source_path = "tests/unit/case_path_test.cpp";
  entry.start_line = 1;
  entry.start_col = 1;
  entry.run.test = function;
  return entry;
}

struct CaseRun {
  gild::FinishedTest record;
  bool thread_failed = false;
};

CaseRun run_on_worker(const TestEntry& entry, const RunSettings& settings) {
  auto channel = std::make_shared<ResultChannel>();
  std::optional<gild::WorkerThread> worker =
      gild::run_case(settings, false, 3, CaseEntry{entry, NamePadding::None}, channel);
  EXPECT_TRUE(worker.has_value());
  const bool thread_failed = worker && worker->join();
  return {channel->receive(), thread_failed};
}

// With capture (the routing and the crash wrapper in place, as in a run) and
// without: starting, capturing, judging and delivering add no allocation on
// the case's thread; its starter makes what the thread uses.
TEST(CasePath, TrivialCaseAllocatesNothingOnItsThread) {
  if (!CASE_PATH_COUNTS_ALLOCATIONS) GTEST_SKIP() << "operator new cannot be replaced in this build";
  gild::install_failure_wrapper();
  for (const bool no_capture : {false, true}) {
    RunSettings settings;
    settings.no_capture = no_capture;
    g_other_thread_allocations = 0;
    g_other_thread_frees = 0;
    g_counting_thread = ::pthread_self();
    g_counting = true;
    const CaseRun run = run_on_worker(entry_for("generated::allocates_nothing", &trivial), settings);
    g_counting = false;
    EXPECT_EQ(run.record.outcome.kind, gild::OutcomeKind::Passed) << no_capture;
    EXPECT_FALSE(run.thread_failed);
    EXPECT_EQ(g_other_thread_allocations.load(), 0) << "no_capture " << no_capture;
    EXPECT_EQ(g_other_thread_frees.load(), 0) << "no_capture " << no_capture;
  }
  gild::remove_failure_wrapper();
}

// The counting itself works: a case that allocates is seen doing so.
gild::Result allocates_once() {
  const auto kept = std::make_unique<int>(5);
  return *kept == 5 ? gild::Result::ok() : gild::Result::error("lost");
}

TEST(CasePath, AllocationOnTheCaseThreadIsCounted) {
  if (!CASE_PATH_COUNTS_ALLOCATIONS) GTEST_SKIP() << "operator new cannot be replaced in this build";
  g_other_thread_allocations = 0;
  g_counting_thread = ::pthread_self();
  g_counting = true;
  const CaseRun run = run_on_worker(entry_for("allocates", &allocates_once), RunSettings{});
  g_counting = false;
  EXPECT_EQ(run.record.outcome.kind, gild::OutcomeKind::Passed);
  EXPECT_EQ(g_other_thread_allocations.load(), 1);
}

// A stack overflow is reported from an alternate stack, which the case's
// thread has while the case runs.
TEST(CasePath, CaseRunsWithAnAlternateSignalStack) {
  g_seen_signal_stack = {};
  const CaseRun run = run_on_worker(entry_for("signal_stack", &notes_signal_stack), RunSettings{});
  EXPECT_EQ(run.record.outcome.kind, gild::OutcomeKind::Passed);
  EXPECT_EQ(g_seen_signal_stack.ss_flags & SS_DISABLE, 0);
  EXPECT_NE(g_seen_signal_stack.ss_sp, nullptr);
  EXPECT_GE(g_seen_signal_stack.ss_size, std::size_t{64} * 1024);
}

}  // namespace
