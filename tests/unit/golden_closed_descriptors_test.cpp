/*
 * Checks the retry that waits when an attempt fails for lack of file descriptors and tries again
 * once a close is noted or the deadline comes. Each test passes in a scripted attempt that counts
 * its calls, so the count shows whether a retry took place and the clock shows what caused it.
 * First the notes are made by hand, then by the real closes of child processes and sandbox homes,
 * with the waiting side in a second thread. A note names no receiver, so it reaches whichever
 * retry is waiting in the process.
 */
#include "gild/support/closed_descriptors.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "gild/error.hpp"
#include "gild/support/child_process.hpp"
#include "gild/support/process.hpp"
#include "gild/support/sandbox.hpp"
#include "golden_scratch.hpp"

namespace {

using Clock = std::chrono::steady_clock;
using gild::support::retry_while_out_of_descriptors;
using golden_testing::EnvOverride;
using golden_testing::HangGuard;
using golden_testing::ScratchDir;

const std::error_code too_many_files = gild::system_error_code(EMFILE);

// The std::errc code belongs to the generic category, and error codes of different categories
// never compare equal even with the same number, so it is tested separately. ENOMEM is a shortage
// too, but not one of descriptors.
TEST(ClosedDescriptors, OutOfDescriptorsMeansEmfileOrEnfile) {
  EXPECT_TRUE(gild::support::is_out_of_descriptors(gild::system_error_code(EMFILE)));
  EXPECT_TRUE(gild::support::is_out_of_descriptors(gild::system_error_code(ENFILE)));
  EXPECT_TRUE(gild::support::is_out_of_descriptors(std::make_error_code(std::errc::too_many_files_open)));
  for (const std::error_code& other :
       {std::error_code(), gild::system_error_code(EACCES), gild::system_error_code(ENOMEM),
        gild::system_error_code(ENOENT), gild::make_error_code(gild::Errc::invalid_utf8)}) {
    EXPECT_FALSE(gild::support::is_out_of_descriptors(other)) << other.message();
  }
}

// An attempt that counts its calls and fails as `outcomes` says, one after
// another; the last outcome holds from then on.
struct ScriptedAttempt {
  // Needs at least one entry, because the call operator indexes up to size() - 1.
  std::vector<std::error_code> outcomes;
  int calls = 0;

  std::error_code operator()() {
    // With two outcomes, successive calls use index 0, 1, 1 and so on.
    const std::size_t index = std::min(static_cast<std::size_t>(calls), outcomes.size() - 1);
    ++calls;
    return outcomes[index];
  }
};

TEST(ClosedDescriptors, AnyOtherOutcomeEndsAfterOneAttempt) {
  for (const std::error_code& outcome :
       {std::error_code(), gild::system_error_code(EACCES), gild::system_error_code(ENOENT)}) {
    ScriptedAttempt attempt{{outcome}};
    // Were it to wait, nothing but the guard would end the wait; the extra
    // attempt after it shows.
    const HangGuard guard(std::chrono::seconds(20), [] { gild::support::note_descriptors_closed(); });
    // std::ref makes the retry call this very object; with a copy, `attempt.calls` would stay 0
    // here. The deadline is an hour away, so a wrong wait cannot pass as a quick return.
    EXPECT_EQ(retry_while_out_of_descriptors(std::ref(attempt), Clock::now() + std::chrono::hours(1)),
              outcome);
    EXPECT_EQ(attempt.calls, 1) << outcome.message();
  }
}

TEST(ClosedDescriptors, WithoutACloseItTriesOnceMoreAtTheDeadline) {
  for (const int error : {EMFILE, ENFILE}) {
    ScriptedAttempt attempt{{gild::system_error_code(error)}};
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(200);
    // The result is the error of the second attempt, made when the wait runs out.
    EXPECT_EQ(retry_while_out_of_descriptors(std::ref(attempt), deadline), gild::system_error_code(error));
    EXPECT_GE(Clock::now(), deadline);
    // Blocked in between, no polling.
    EXPECT_EQ(attempt.calls, 2);
  }
}

TEST(ClosedDescriptors, ACloseDuringTheAttemptIsNotLost) {
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(30);
  int calls = 0;
  // Two calls would also result if the close were missed and the deadline caused the retry, so the
  // time of the second call has to be recorded.
  bool retried_before_the_deadline = false;
  const std::error_code result = retry_while_out_of_descriptors(
      [&]() -> std::error_code {
        if (calls++ == 0) {
          // The note arrives before the retry has begun to wait. If only notes made during the
          // wait counted, this one would be lost and the retry would sleep the full 30 seconds.
          gild::support::note_descriptors_closed();  // as another case would, while this attempt runs
          return too_many_files;
        }
        retried_before_the_deadline = Clock::now() < deadline;
        return {};
      },
      deadline);
  EXPECT_EQ(result, std::error_code());
  EXPECT_EQ(calls, 2);
  EXPECT_TRUE(retried_before_the_deadline);
}

gild::support::Command program(std::string path) {
  gild::support::Command command;
  command.program = std::move(path);
  return command;
}

// Each way the golden support closes descriptors wakes a removal that waits
// for one, long before its deadline. `prepare` runs before the waiting
// removal's first attempt and gives what closes after it.
struct Closer {
  std::string name;
  // std::function requires a copyable target, so the closers below hold their tool or home through
  // a shared_ptr. The optional inside lets reset() destroy it at a chosen moment.
  std::function<std::function<void()>()> prepare;
};

TEST(ClosedDescriptors, TheGoldenSupportNotesItsCloses) {
  const ScratchDir scratch;
  const EnvOverride tmpdir("TMPDIR", scratch.path().string());
  using StartedTool = std::optional<gild::Expected<gild::support::ChildProcess>>;
  const std::vector<Closer> closers = {
      {"a note", [] { return [] { gild::support::note_descriptors_closed(); }; }},
      {"a tool waited for",
       [] {
         auto tool = std::make_shared<StartedTool>(gild::support::spawn_child(program("/bin/true")));
         // The tool object itself lives until `close` is destroyed, after the join, so the wake-up
         // has to come from wait() and not from the destructor.
         return [tool] { static_cast<void>((**tool)->wait()); };
       }},
      {"a tool dropped",
       [] {
         auto tool = std::make_shared<StartedTool>(gild::support::spawn_child(program("/bin/true")));
         return [tool] { tool->reset(); };
       }},
      {"a tool that cannot start",
       [&scratch] {
         return [&scratch] {
           EXPECT_FALSE(
               gild::support::spawn_child(program((scratch.path() / "missing").string())).has_value());
         };
       }},
      {"a home removed",
       [] {
         auto home = std::make_shared<std::optional<gild::support::SandboxHome>>(std::in_place);
         return [home] { home->reset(); };
       }},
  };
  for (const Closer& closer : closers) {
    const std::function<void()> close = closer.prepare();
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(30);
    // Fulfilled only by the first call, since setting a promise twice throws.
    std::promise<void> first_attempt_failed;
    int calls = 0;
    bool retried_before_the_deadline = false;
    std::thread waiting([&] {
      const std::error_code result = retry_while_out_of_descriptors(
          [&]() -> std::error_code {
            if (calls++ == 0) {
              first_attempt_failed.set_value();
              return too_many_files;
            }
            retried_before_the_deadline = Clock::now() < deadline;
            return {};
          },
          deadline);
      EXPECT_EQ(result, std::error_code()) << closer.name;
    });
    // Keeps the close from coming before the attempt has started. It may still come before that
    // attempt returns, which is the case tested above.
    first_attempt_failed.get_future().wait();
    close();
    waiting.join();
    // `calls` and the flag need no lock: only the waiting thread touches them until the join.
    EXPECT_EQ(calls, 2) << closer.name;
    EXPECT_TRUE(retried_before_the_deadline) << closer.name;
  }
}

}  // namespace
