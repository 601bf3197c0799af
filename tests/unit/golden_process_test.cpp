/*
 * Starts real programs through run_captured, mostly /bin/sh scripts built by shell(), and checks
 * what comes back: the exit code, both captured streams, and the Failure thrown when a program
 * cannot start. The scripts also report on their own surroundings, such as arguments, environment,
 * process group and open descriptors, and text_of turns those bytes into text to compare. The
 * checks rely on Linux, since several of them read /proc.
 */
#include "gild/support/process.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <future>
#include <string>
#include <thread>
#include <vector>

#include "golden_scratch.hpp"

namespace {

using gild::support::Command;
using gild::support::run_captured;
using golden_testing::failure_of;
using golden_testing::ScratchDir;

Command shell(std::string script, std::vector<std::string> extra_args = {}) {
  Command command{.program = "/bin/sh", .search_path = false, .args = {"-c", std::move(script)}, .env = {}};
  // After `sh -c script`, the first extra argument becomes $0 and the following ones $1, $2 and so
  // on, so a script that uses only "$@" misses the first.
  command.args.insert(command.args.end(), extra_args.begin(), extra_args.end());
  return command;
}

std::string text_of(const std::vector<std::uint8_t>& bytes) {
  // Built from the range rather than a C string, so NUL bytes are kept.
  return std::string(bytes.begin(), bytes.end());
}

struct StatusCase {
  const char* script;
  std::int32_t expected;
};

TEST(RunCaptured, ExitStatusOrMinusOneForASignal) {
  // $$ is the shell that run_captured started, so the signal ends that very process. The code is
  // then -1, which no normal exit can give, as those run from 0 to 255.
  const StatusCase cases[] = {
      {"exit 0", 0},         {"exit 3", 3},         {"exit 255", 255},
      {"kill -KILL $$", -1}, {"kill -TERM $$", -1}, {"kill -SEGV $$", -1},
  };
  for (const StatusCase& c : cases)
    EXPECT_EQ(run_captured(shell(c.script), "start").exit_code, c.expected) << c.script;
}

TEST(RunCaptured, KeepsTheTwoStreamsApartAndUnchanged) {
  const gild::support::ToolOutput output =
      run_captured(shell(R"(printf 'out\r\n'; printf 'err\377\n' >&2; printf 'more' )"), "start");
  EXPECT_EQ(text_of(output.stdout_bytes), "out\r\nmore");
  EXPECT_EQ(text_of(output.stderr_bytes), "err\xff\n");
  // Only the text form replaces the invalid byte, with U+FFFD; stderr_bytes above still holds
  // 0xFF.
  EXPECT_EQ(gild::support::stderr_text(output), "err\uFFFD\n");
}

// Either stream filled far past a pipe's buffer while the other waits: read
// one at a time, this deadlocks.
TEST(RunCaptured, MegabytesOnBothStreamsDoNotBlock) {
  // Both orders are needed: whichever stream a one-at-a-time reader took first, one of the scripts
  // would fill the other.
  const char* scripts[] = {
      "head -c 3000000 /dev/zero >&2; head -c 2000000 /dev/zero",
      "head -c 2000000 /dev/zero; head -c 3000000 /dev/zero >&2",
  };
  for (const char* script : scripts) {
    const gild::support::ToolOutput output = run_captured(shell(script), "start");
    EXPECT_EQ(output.stdout_bytes, std::vector<std::uint8_t>(2000000, 0)) << script;
    EXPECT_EQ(output.stderr_bytes, std::vector<std::uint8_t>(3000000, 0)) << script;
    EXPECT_EQ(output.exit_code, 0);
  }
}

TEST(RunCaptured, StandardInputIsAtEndAtOnce) {
  // `timeout` exits 124 if cat still waits for input after ten seconds.
  const gild::support::ToolOutput output = run_captured(shell("timeout 10 cat; echo \"status $?\""), "start");
  // Nothing before "status 0" means that cat received no input, and the 0 that it ended by itself.
  EXPECT_EQ(text_of(output.stdout_bytes), "status 0\n");
}

// Field 5 of /proc/<pid>/stat is the process group; "(sh)" has no blank in it.
TEST(RunCaptured, TheProgramLeadsAProcessGroupOfItsOwn) {
  const gild::support::ToolOutput output =
      run_captured(shell(R"(printf '%s ' "$$"; cut -d' ' -f5 /proc/$$/stat)"), "start");
  const std::string text = text_of(output.stdout_bytes);
  const std::size_t blank = text.find(' ');
  // Without a blank, blank + 1 would wrap round to 0 and the comparison below would take the whole
  // text.
  ASSERT_NE(blank, std::string::npos) << text;
  // The script prints its process id and then its group, for example "4711 4711\n"; equal numbers
  // make it the group's leader.
  EXPECT_EQ(text.substr(blank + 1), text.substr(0, blank) + "\n");
  EXPECT_NE(text.substr(0, blank), std::to_string(::getpgrp()));
}

TEST(RunCaptured, ArgumentsArriveUnchanged) {
  // printf repeats its format for each argument, so the brackets show where one ends and the empty
  // one appears as []. The quotes, $HOME and * would change if a shell expanded the arguments
  // again.
  const gild::support::ToolOutput output =
      run_captured(shell(R"(printf '[%s]' "$0" "$@")", {"zero", "a b", "", "'q'", "$HOME", "*"}), "start");
  EXPECT_EQ(text_of(output.stdout_bytes), "[zero][a b][]['q'][$HOME][*]");
}

TEST(RunCaptured, ExtraVariablesReplaceOrJoinTheInheritedEnvironment) {
  // ${PATH:+path kept} gives the words only when PATH is set and not empty, which shows that
  // inherited variables survive without depending on the value of PATH.
  Command command = shell(R"(printf '%s|%s|%s' "$HOME" "$GOLDEN_ADDED" "${PATH:+path kept}")");
  command.env = {{"HOME", "/elsewhere"}, {"GOLDEN_ADDED", "x=y z"}};
  EXPECT_EQ(text_of(run_captured(command, "start").stdout_bytes), "/elsewhere|x=y z|path kept");
  // Counts the entries, because looking up the value of HOME would not show whether a second entry
  // stood beside it.
  const gild::support::ToolOutput count = run_captured(Command{.program = "/bin/sh",
                                                               .search_path = false,
                                                               .args = {"-c", "env | grep -c '^HOME='"},
                                                               .env = {{"HOME", "/elsewhere"}}},
                                                       "start");
  EXPECT_EQ(text_of(count.stdout_bytes), "1\n");
}

TEST(RunCaptured, ProgramIsSearchedOnPathOnlyWhenAsked) {
  const Command searched{.program = "sh", .search_path = true, .args = {"-c", "echo found"}, .env = {}};
  EXPECT_EQ(text_of(run_captured(searched, "start").stdout_bytes), "found\n");
  Command as_path = searched;
  // Without the search, "sh" is a path relative to the working directory, where no such file is
  // expected.
  as_path.search_path = false;
  EXPECT_EQ(failure_of([&] { run_captured(as_path, "failed to run sh"); }).message(),
            "failed to run sh: NotFound (os error 2): No such file or directory");
}

struct StartCase {
  std::string program;
  std::string expected;
};

TEST(RunCaptured, AProgramThatCannotStartFailsWithTheStartMessageAtTheCaller) {
  // An empty or missing path gives error 2; a file without execute permission and a directory both
  // give error 13.
  const StartCase cases[] = {
      {"", "failed to run tavik.sh list: NotFound (os error 2): No such file or directory"},
      {"/no/such/tavik.exe", "failed to run tavik.sh list: NotFound (os error 2): No such file or directory"},
      {std::string(GILD_SOURCE_DIR) + "/README.md",
       "failed to run tavik.sh list: PermissionDenied (os error 13): Permission denied"},
      {GILD_SOURCE_DIR, "failed to run tavik.sh list: PermissionDenied (os error 13): Permission denied"},
  };
  for (const StartCase& c : cases) {
    const Command command{.program = c.program, .search_path = false, .args = {}, .env = {}};
    const auto expected_line = __LINE__ + 1;
    // A program that cannot be executed must surface as a Failure in the calling process, not as
    // an exit code of the child.
    const gild::Failure failure = failure_of([&] { run_captured(command, "failed to run tavik.sh list"); });
    EXPECT_EQ(failure.message(), c.expected) << c.program;
    EXPECT_EQ(failure.where().line(), expected_line);
    EXPECT_STREQ(failure.where().file_name(), "tests/unit/golden_process_test.cpp");
  }
}

std::vector<std::uint8_t> open_descriptors_of_a_child() {
  // ls also lists the descriptor it reads the directory with, so callers compare two such listings
  // instead of expecting fixed numbers.
  return run_captured(
             Command{.program = "/bin/ls", .search_path = false, .args = {"/proc/self/fd"}, .env = {}},
             "start")
      .stdout_bytes;
}

// While one run waits for its child, a child started by another thread must
// see none of that run's pipes; an inherited write end would keep the first
// run waiting for end of file as long as the second child lives.
TEST(RunCaptured, PipesOfOneRunDoNotLeakIntoAnotherThreadsChild) {
  const ScratchDir dir;
  const std::string fifo = (dir.path() / "gate").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Taken before the other run starts, so it shows what a child sees when no other run has pipes
  // open.
  const std::vector<std::uint8_t> baseline = open_descriptors_of_a_child();

  auto blocked =
      std::async(std::launch::async, [&] { return run_captured(shell("cat \"$0\"", {fifo}), "start"); });
  // Opening the writing end waits until the other thread's child reads the fifo.
  const int gate = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
  ASSERT_GE(gate, 0);
  // The first run is now surely in progress, as its cat has opened the fifo. The gate is
  // close-on-exec and stays out of this listing, so an extra number would come from the other
  // run's pipes.
  const std::vector<std::uint8_t> during = open_descriptors_of_a_child();
  ASSERT_EQ(::write(gate, "done", 4), 4);
  ::close(gate);

  // get() waits for cat, which ends only once the gate has been closed above; asking earlier would
  // wait forever.
  EXPECT_EQ(text_of(blocked.get().stdout_bytes), "done");
  EXPECT_EQ(text_of(during), text_of(baseline));
}

}  // namespace
