#include "report/sink.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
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

// The first error sticks, as in a stream: every later operation returns it
// and nothing more is written.
TEST(ConsoleSink, FirstErrorSticksAndNothingMoreIsWritten) {
  std::string out;
  const std::error_code broken(EPIPE, std::system_category());
  gild::ConsoleSink sink = gild::ConsoleSink::failing(out, 1, broken);
  EXPECT_FALSE(sink.error());
  EXPECT_FALSE(sink.write("first"));
  EXPECT_EQ(sink.write("second"), broken);
  EXPECT_EQ(sink.error(), broken);
  EXPECT_EQ(sink.flush(), broken);
  EXPECT_EQ(sink.set_foreground(gild::TermColor::Red), broken);
  EXPECT_EQ(sink.reset(), broken);
  EXPECT_EQ(out, "first");
}

// Standard output replaced by a pipe whose reader is `reader_open`; restores
// standard output and SIGPIPE's action when it goes.
class PipedStandardOutput {
 public:
  explicit PipedStandardOutput(bool reader_open) {
    std::fflush(stdout);
    ::signal(SIGPIPE, SIG_IGN);
    saved_stdout_ = ::dup(STDOUT_FILENO);
    if (::pipe(fds_) != 0) return;
    if (!reader_open) fds_[0] = close_fd(fds_[0]);
    ::fcntl(fds_[0], F_SETFL, O_NONBLOCK);
    ::dup2(fds_[1], STDOUT_FILENO);
  }
  PipedStandardOutput(const PipedStandardOutput&) = delete;
  PipedStandardOutput& operator=(const PipedStandardOutput&) = delete;
  ~PipedStandardOutput() {
    ::dup2(saved_stdout_, STDOUT_FILENO);
    close_fd(saved_stdout_);
    close_fd(fds_[0]);
    close_fd(fds_[1]);
    ::signal(SIGPIPE, SIG_DFL);
  }

  // What reached the reader so far.
  std::string read_available() {
    std::string text;
    char buffer[256];
    ssize_t count = 0;
    while (fds_[0] >= 0 && (count = ::read(fds_[0], buffer, sizeof buffer)) > 0) {
      text.append(buffer, static_cast<std::size_t>(count));
    }
    return text;
  }

 private:
  static int close_fd(int fd) {
    if (fd >= 0) ::close(fd);
    return -1;
  }
  int saved_stdout_ = -1;
  int fds_[2] = {-1, -1};
};

// Once standard output has failed, a sink writes nothing more even when
// standard output could take it again.
TEST(ConsoleSink, StandardOutputSinkStaysSilentAfterItsFirstError) {
  // Checked after standard output is back: a failure message must not go
  // into the pipes.
  std::error_code written_before;
  std::error_code first;
  std::error_code written_after;
  std::error_code flushed_after;
  std::string reached;
  {
    gild::ConsoleSink sink = gild::ConsoleSink::plain_standard_output();
    {
      const PipedStandardOutput closed(false);
      written_before = sink.write("lost");
      first = sink.flush();
    }
    PipedStandardOutput open(true);
    written_after = sink.write("after the error");
    flushed_after = sink.flush();
    reached = open.read_available();
  }
  EXPECT_FALSE(written_before);
  EXPECT_EQ(first, std::error_code(EPIPE, std::system_category()));
  EXPECT_EQ(written_after, first);
  EXPECT_EQ(flushed_after, first);
  EXPECT_EQ(reached, "");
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
