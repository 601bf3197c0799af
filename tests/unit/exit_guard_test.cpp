/*
 * Checks the error line for an exit() or quick_exit() call made during a run, and the record of
 * running cases that supplies names for such a line. A RunningCase object is listed from its
 * construction to its destruction; running_cases() returns copies in start order, with the output
 * so far and a mark relative to the thread that asks.
 */
#include "process/exit_guard.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "process/capture.hpp"
#include "process/running_cases.hpp"

namespace {

// An empty `status` stands for quick_exit(), and an empty `caller` for a thread that is not a
// test's. The running cases are named only when there is no caller: the first row has two running
// but names just the one that called.
struct LineRow {
  std::optional<int> status;
  std::optional<std::string_view> caller;
  std::vector<std::string_view> running;
  std::string_view line;
};

TEST(ExitGuard, ErrorLineNamesTheCallerOrTheRunningCases) {
  const LineRow rows[] = {
      {0, "c_exits", {"b", "c_exits"}, "error: test c_exits called exit(0) while the run was in progress\n"},
      {-1, "neg", {"neg"}, "error: test neg called exit(-1) while the run was in progress\n"},
      {std::nullopt, "q", {"q"}, "error: test q called quick_exit() while the run was in progress\n"},
      {3,
       std::nullopt,
       {"spawner"},
       "error: a thread that is not a test's called exit(3) while test spawner was running\n"},
      {3,
       std::nullopt,
       {"a", "b", "c"},
       "error: a thread that is not a test's called exit(3) while tests a, b, c were running\n"},
      {std::nullopt,
       std::nullopt,
       {},
       "error: a thread that is not a test's called quick_exit() while the run was in progress\n"},
  };
  for (const LineRow& row : rows) {
    EXPECT_EQ(gild::exit_error_line(gild::exit_call_text(row.status), row.caller, row.running), row.line);
  }
}

TEST(RunningCases, ListsRunningCasesInStartOrderAndMarksTheCallersOwn) {
  auto first_output = std::make_shared<gild::CaptureBuffer>();
  first_output->append("first bytes");
  // Held in an optional so that reset() can end the case at a chosen point.
  std::optional<gild::RunningCase> first(std::in_place, "first", first_output.get());
  std::vector<gild::RunningCaseCopy> seen_on_other_thread;
  std::thread other([&] {
    const gild::RunningCase second("second", nullptr);
    // Copied while both cases run; `second` ends with this thread, yet its copy can still be
    // examined after the join. Its null buffer reads as empty output.
    seen_on_other_thread = gild::running_cases();
  });
  other.join();

  ASSERT_EQ(seen_on_other_thread.size(), 2u);
  EXPECT_EQ(seen_on_other_thread[0].name, "first");
  EXPECT_EQ(seen_on_other_thread[0].output, "first bytes");
  EXPECT_FALSE(seen_on_other_thread[0].on_calling_thread);
  EXPECT_EQ(seen_on_other_thread[1].name, "second");
  EXPECT_EQ(seen_on_other_thread[1].output, "");
  EXPECT_TRUE(seen_on_other_thread[1].on_calling_thread);

  {
    // A run nested in a case: the inner case is the thread's own until it ends.
    const gild::RunningCase inner("inner", nullptr);
    const std::vector<gild::RunningCaseCopy> nested = gild::running_cases();
    ASSERT_EQ(nested.size(), 2u);
    EXPECT_FALSE(nested[0].on_calling_thread);
    EXPECT_TRUE(nested[1].on_calling_thread);
  }
  // With `inner` gone, the mark returns to the case around it.
  std::vector<gild::RunningCaseCopy> after_inner = gild::running_cases();
  ASSERT_EQ(after_inner.size(), 1u);
  EXPECT_TRUE(after_inner[0].on_calling_thread);

  first.reset();
  EXPECT_TRUE(gild::running_cases().empty());
}

}  // namespace
