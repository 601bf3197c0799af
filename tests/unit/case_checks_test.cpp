// What the runner does around a case's function: nothing for a case that uses
// no sections and records no failure (its exception goes on untouched); one
// run per leaf section; every recorded failure, from the case's thread and
// from threads it starts or lends itself to, in the failure the case ends
// with; a failure after the case ended counted as no case's.

#include <gtest/gtest.h>

#include <pthread.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "gild/test.hpp"
#include "suite/case_checks.hpp"
#include "suite/unowned_failures.hpp"

namespace {

using gild::detail::run_with_case_checks;

gild::TestEntry entry_named(std::string_view name) {
  gild::TestEntry entry;
  entry.name = name;
  entry.source_path = "tests/unit/case_checks_test.cpp";
  entry.start_line = 7;
  entry.start_col = 3;
  return entry;
}

// The message and position of what the checked function ended with.
struct Ending {
  // Holds "<ok>" for a passing result, and starts with "result: " for an error that was returned
  // rather than thrown.
  std::string message;
  std::string position;  // "line:column", or "case" for the case's own
};

// Flattens the ways a checked function can end into two strings, so that tests can compare them.
// The Failure handler stands first because a Failure also has a position to keep. The function is
// passed on as an lvalue, since it may be called many times when it uses sections.
template <class F>
Ending ending_of(F&& function) {
  const gild::TestEntry entry = entry_named("checked");
  try {
    const gild::Result result = run_with_case_checks(entry, function);
    return {result.is_ok() ? "<ok>" : "result: " + result.error_message(), "case"};
  } catch (const gild::Failure& failure) {
    return {failure.message(),
            std::to_string(failure.where().line()) + ":" + std::to_string(failure.where().column())};
  } catch (const std::exception& error) {
    return {error.what(), "case"};
  }
}

// Writes a location in the same form as Ending::position and as the positions inside messages.
std::string at(const gild::SourceLocation& where) {
  return std::to_string(where.line()) + ":" + std::to_string(where.column());
}

TEST(CaseChecks, APlainCaseEndsAsItsFunctionDoes) {
  EXPECT_EQ(ending_of([] { return gild::Result::ok(); }).message, "<ok>");
  EXPECT_EQ(ending_of([] { return gild::Result::error("no"); }).message, "result: no");
  const std::runtime_error thrown("the very object");
  try {
    (void)run_with_case_checks(entry_named("plain"), [&thrown]() -> gild::Result { throw thrown; });
    ADD_FAILURE() << "nothing was thrown";
  } catch (const std::runtime_error& caught) {
    EXPECT_STREQ(caught.what(), "the very object");
  }
}

TEST(CaseChecks, RecordedFailuresEndTheCaseInOrder) {
  gild::SourceLocation first;
  gild::SourceLocation second;
  const Ending ending = ending_of([&] {
    first = gild::SourceLocation::current();
    // The location is taken on its own line and passed in, so that the test can build the exact
    // expected text from it.
    gild::expect_eq(1, 2, {}, first);
    second = gild::SourceLocation::current();
    gild::expect(false, "second", second);
    // A returned error has no position, so as the third failure it is listed under the entry's
    // 7:3, while the whole ending takes the position of the first failure.
    return gild::Result::error("third");
  });
  EXPECT_EQ(ending.position, at(first));
  const std::string file = "tests/unit/case_checks_test.cpp:";
  EXPECT_EQ(ending.message, "3 failures:\n" + std::string(first.file_name()) + ":" + at(first) +
                                ": assertion `left == right` failed\n  left: 1\n right: 2\n" +
                                second.file_name() + ":" + at(second) + ": second\n" + file + "7:3: third");
}

TEST(CaseChecks, OneRecordedFailureIsTheCasesFailure) {
  gild::SourceLocation where;
  const Ending ending = ending_of([&] {
    where = gild::SourceLocation::current();
    gild::expect_gt(1, 2, "count", where);
    return gild::Result::ok();
  });
  // With a single failure there is no count line and no file prefix; message and position are
  // those of the failure itself.
  EXPECT_EQ(ending.message, "assertion `left > right` failed: count\n  left: 1\n right: 2");
  EXPECT_EQ(ending.position, at(where));
}

TEST(CaseChecks, TheBodyRunsOncePerLeafSection) {
  // Run 1 enters "push" and "then pop" and skips the rest. Run 2 goes through "push" again into
  // "then clear" and "twice", and run 3 reaches "starts empty". The path is a local of the body,
  // so each run starts it afresh.
  std::vector<std::string> runs;
  const Ending ending = ending_of([&runs] {
    std::string path;
    GILD_SECTION("push") {
      path += "push";
      GILD_SECTION("then pop") { path += " > then pop"; }
      GILD_SECTION("then clear") {
        path += " > then clear";
        GILD_SECTION("twice") { path += " > twice"; }
      }
    }
    GILD_SECTION("starts empty") { path += "starts empty"; }
    runs.push_back(path);
    return gild::Result::ok();
  });
  EXPECT_EQ(ending.message, "<ok>");
  EXPECT_EQ(runs, (std::vector<std::string>{"push > then pop", "push > then clear > twice", "starts empty"}));
}

TEST(CaseChecks, AFailingSectionLetsTheOthersRun) {
  std::vector<std::string> entered;
  const Ending ending = ending_of([&entered] {
    GILD_SECTION("a") {
      entered.emplace_back("a");
      // An exception that is not a std::exception must be recorded too, and described by its type.
      throw 42;
    }
    GILD_SECTION("b") {
      entered.emplace_back("b");
      GILD_SECTION("b1") {
        entered.emplace_back("b1");
        // Thrown before "b2" has been met, so that section is only found when "b" is entered a
        // second time. This is why "b" appears twice in the expected order.
        throw std::runtime_error("b1 failed");
      }
      GILD_SECTION("b2") { entered.emplace_back("b2"); }
    }
    return gild::Result::ok();
  });
  EXPECT_EQ(entered, (std::vector<std::string>{"a", "b", "b1", "b", "b2"}));
  EXPECT_EQ(ending.position, "case");
  EXPECT_EQ(ending.message,
            "2 failures:\n"
            "tests/unit/case_checks_test.cpp:7:3: test failed with a value of type `int`\n"
            "in section \"a\"\n"
            "tests/unit/case_checks_test.cpp:7:3: test failed with an exception of type "
            "`std::runtime_error`: b1 failed\n"
            "in section \"b\" > \"b1\"");
}

TEST(CaseChecks, SectionsThatNeverFinishStop) {
  int runs = 0;
  const Ending ending = ending_of([&runs] {
    // Each run meets a section it cannot enter, and never meets it again.
    ++runs;
    // Names come from the run number: run 1 leaves "1 left for later" pending, but run 2 only
    // offers "2 entered" and "2 left for later". Something is always left over, and only the limit
    // on runs ends the case.
    const std::string name = std::to_string(runs);
    GILD_SECTION(name + " entered") {}
    GILD_SECTION(name + " left for later") {}
    return gild::Result::ok();
  });
  EXPECT_EQ(runs, 10000);
  EXPECT_EQ(ending.message, "the case's sections did not finish after 10000 runs");
}

TEST(CaseChecks, ContextLinesFollowTheFailure) {
  const Ending ending = ending_of([] {
    const gild::Context outer("while reading \"a.txt\"");
    const std::string key = "port";
    GILD_CAPTURE(key);
    gild::expect(false, "first");
    {
      const gild::Context inner("at line 3");
      throw std::invalid_argument("no value");
    }
    return gild::Result::ok();
  });
  // Compared from ": first" on, since what stands before it holds the position of the expect call,
  // which moves with edits.
  EXPECT_EQ(
      ending.message.substr(ending.message.find(": first")),
      ": first\nwhile reading \"a.txt\"\nkey := \"port\"\n"
      "tests/unit/case_checks_test.cpp:7:3: test failed with an exception of type `std::invalid_argument`: "
      "no value\nwhile reading \"a.txt\"\nkey := \"port\"\nat line 3");
}

// Eight threads record at once: run under ThreadSanitizer by the tsan preset.
TEST(CaseChecks, EightThreadsRecordAtOnce) {
  const Ending ending = ending_of([] {
    std::vector<std::thread> threads;
    threads.reserve(8);
    for (int i = 0; i < 8; ++i) {
      threads.emplace_back(gild::in_this_case([i] {
        // No left side can be -1, so every comparison fails: 8 threads times 50 is 400, and the
        // fatal check on thread 7 makes 401.
        for (int j = 0; j < 50; ++j) gild::expect_eq(i * 100 + j, -1);
        if (i == 7) gild::check(false, "fatal on a worker");
      }));
    }
    for (std::thread& thread : threads) thread.join();
    return gild::Result::ok();
  });
  // Past the kept ones, failures are counted whichever thread records them.
  std::size_t kept = 0;
  // Each kept failure starts a line with its source path, and the count line comes ahead of them,
  // so counting a newline followed by the path prefix finds them all. Of 401, the 301 in the last
  // line leave 100 kept.
  for (std::size_t at = 0; (at = ending.message.find("\ntests/", at)) != std::string::npos; ++at) ++kept;
  EXPECT_EQ(kept, gild::detail::kept_failure_limit);
  EXPECT_EQ(ending.message.substr(0, ending.message.find('\n')), "401 failures:");
  EXPECT_EQ(ending.message.substr(ending.message.rfind('\n')), "\n... and 301 more failures");
}

TEST(CaseChecks, AFailureAfterTheCaseEndedIsNoCasesAndCounts) {
  // Lives outside the case so that the lent function can be called once the case is over.
  std::function<void()> lent;
  const Ending ending = ending_of([&lent] {
    lent = gild::in_this_case([] { gild::expect(false, "too late"); });
    return gild::Result::ok();
  });
  EXPECT_EQ(ending.message, "<ok>");
  // The count belongs to the process and other tests raise it too, so only the difference is
  // checked.
  const std::size_t before = gild::detail::unowned_failure_count();
  testing::internal::CaptureStderr();
  lent();
  const std::string error = testing::internal::GetCapturedStderr();
  // The text after ", at " holds the position of the check, so the parts before and after it are
  // compared separately.
  EXPECT_EQ(error.substr(0, error.find(", at ")),
            "error: a check failed after the case \"checked\" had ended");
  EXPECT_EQ(error.substr(error.find(":\n")), ":\ntoo late\n");
  EXPECT_EQ(gild::detail::unowned_failure_count(), before + 1);
}

// Threads the case starts itself, without in_this_case: their failures are
// the case's, and what escapes one ends that thread's work alone.
TEST(CaseChecks, ThreadsTheCaseStartsRecordIntoIt) {
  const Ending ending = ending_of([] {
    std::thread([] {
      gild::expect_eq(1, 2);
      // The fatal check ends the grandchild only; its parent carries on after the join and throws.
      // Joining at each level also fixes the order of the four failures.
      std::thread([] { gild::check(false, "fatal on a grandchild"); }).join();
      throw std::runtime_error("escaped a thread");
    }).join();
    gild::expect(false, "after the joins");
    return gild::Result::ok();
  });
  EXPECT_EQ(ending.message.substr(0, ending.message.find('\n')), "4 failures:");
  const std::size_t equal = ending.message.find(": assertion `left == right` failed\n  left: 1\n right: 2\n");
  const std::size_t fatal = ending.message.find(": fatal on a grandchild\n");
  const std::size_t escaped = ending.message.find(
      "\ntests/unit/case_checks_test.cpp:7:3: test failed with an exception of type "
      "`std::runtime_error`: escaped a thread\n");
  const std::size_t after = ending.message.find(": after the joins");
  // npos is the largest value, so the increasing chain together with the last check proves that
  // all four texts were found, and in order.
  EXPECT_NE(equal, std::string::npos);
  EXPECT_LT(equal, fatal);
  EXPECT_LT(fatal, escaped);
  EXPECT_LT(escaped, after);
  EXPECT_NE(after, std::string::npos);
}

// pthread_exit unwinds through the thread's start as through any frame.
TEST(CaseChecks, AForcedUnwindOfAStartedThreadIsNoFailure) {
  // Static because the thread function must be a lambda without captures to convert to a plain
  // function pointer, and because the address has to stay valid after the thread is gone.
  static int exit_value = 0;
  void* returned = nullptr;
  const Ending ending = ending_of([&returned] {
    pthread_t thread{};
    EXPECT_EQ(::pthread_create(
                  &thread, nullptr, [](void*) -> void* { ::pthread_exit(&exit_value); }, nullptr),
              0);
    // The pointer handed to pthread_exit must arrive here unchanged, which shows that the unwind
    // ran through to its end and was not taken for an exception of the case.
    EXPECT_EQ(::pthread_join(thread, &returned), 0);
    return gild::Result::ok();
  });
  EXPECT_EQ(ending.message, "<ok>");
  EXPECT_EQ(returned, &exit_value);
}

// A thread started outside any case belongs to none, and so do the threads
// it starts.
TEST(CaseChecks, AThreadOfNoCaseFailsAsNoCases) {
  const std::size_t before = gild::detail::unowned_failure_count();
  testing::internal::CaptureStderr();
  // Neither thread is started inside run_with_case_checks, so there is no case to record into;
  // what remains to check is the line on standard error and the count.
  std::thread([] { std::thread([] { gild::expect(false, "of no case"); }).join(); }).join();
  const std::string error = testing::internal::GetCapturedStderr();
  EXPECT_EQ(error.substr(0, error.find(", at ")), "error: a check failed on a thread that works for no case");
  EXPECT_EQ(error.substr(error.find(":\n")), ":\nof no case\n");
  EXPECT_EQ(gild::detail::unowned_failure_count(), before + 1);
}

}  // namespace
