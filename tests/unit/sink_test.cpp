#include "report/sink.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <string>

namespace {

TEST(ConsoleSink, MemorySinkWithoutColoursIsPlain) {
  std::string out;
  gild::ConsoleSink sink = gild::ConsoleSink::memory(out);
  EXPECT_FALSE(sink.is_terminal());
  EXPECT_FALSE(sink.write("ok"));
  EXPECT_FALSE(sink.set_foreground(gild::TermColor::Red));
  EXPECT_FALSE(sink.reset());
  EXPECT_FALSE(sink.flush());
  EXPECT_EQ(out, "ok");
}

TEST(ConsoleSink, TerminalFormWritesTheDescriptionsSequences) {
  gild::TerminalColors colors;
  colors.foreground[2] = "<green>";
  colors.reset = "<reset>";
  std::string out;
  gild::ConsoleSink sink = gild::ConsoleSink::memory(out, colors);
  ASSERT_TRUE(sink.is_terminal());
  EXPECT_FALSE(sink.set_foreground(gild::TermColor::Green));
  EXPECT_FALSE(sink.write("ok"));
  EXPECT_FALSE(sink.set_foreground(gild::TermColor::Red));  // no sequence: nothing
  EXPECT_FALSE(sink.reset());
  EXPECT_EQ(out, "<green>ok<reset>");
}

TEST(ConsoleSink, FailingSinkFailsAfterItsQuota) {
  std::string out;
  const std::error_code broken(EPIPE, std::system_category());
  gild::ConsoleSink sink = gild::ConsoleSink::failing(out, 1, broken);
  EXPECT_FALSE(sink.write("first"));
  EXPECT_EQ(sink.write("second"), broken);
  EXPECT_EQ(out, "first");
}

// A closed pipe on standard output is an error value, not a death by signal.
TEST(ConsoleSink, ClosedPipeOnStandardOutputIsReportedOnFlush) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  const int saved_stdout = ::dup(STDOUT_FILENO);
  ASSERT_GE(saved_stdout, 0);
  ::signal(SIGPIPE, SIG_IGN);
  ::close(fds[0]);
  ASSERT_GE(::dup2(fds[1], STDOUT_FILENO), 0);
  std::error_code error;
  {
    gild::ConsoleSink sink = gild::ConsoleSink::plain_standard_output();
    EXPECT_FALSE(sink.write("lost"));
    error = sink.flush();
  }
  ::dup2(saved_stdout, STDOUT_FILENO);
  ::close(saved_stdout);
  ::close(fds[1]);
  ::signal(SIGPIPE, SIG_DFL);
  EXPECT_EQ(error, std::error_code(EPIPE, std::system_category()));
}

}  // namespace
