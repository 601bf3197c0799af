#include "process/console_flush.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <string>

#include "report/sink.hpp"

namespace {

// Standard output on a regular file for the test's lifetime; contents()
// reads what reached the file. Bytes without a line break stay in the C
// stream's buffer until it is flushed, whatever its buffering mode.
class StdoutToFile {
 public:
  StdoutToFile() {
    std::fflush(stdout);
    const int fd = ::mkstemp(path_.data());
    EXPECT_GE(fd, 0);
    saved_ = ::dup(STDOUT_FILENO);
    ::dup2(fd, STDOUT_FILENO);
    ::close(fd);
  }
  StdoutToFile(const StdoutToFile&) = delete;
  StdoutToFile& operator=(const StdoutToFile&) = delete;
  ~StdoutToFile() {
    std::fflush(stdout);
    ::dup2(saved_, STDOUT_FILENO);
    ::close(saved_);
    ::unlink(path_.c_str());
  }

  std::string contents() const {
    std::string bytes;
    const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    char chunk[256];
    for (ssize_t got; (got = ::read(fd, chunk, sizeof chunk)) > 0;)
      bytes.append(chunk, static_cast<std::size_t>(got));
    ::close(fd);
    return bytes;
  }

 private:
  std::string path_ = "/tmp/gild-flush-XXXXXX";
  int saved_ = -1;
};

TEST(ConsoleFlush, StreamBuffersReachTheDescriptor) {
  const StdoutToFile out;
  std::printf("from printf;");
  std::cout << "from cout;";
  EXPECT_EQ(out.contents(), "");  // still buffered: the check below means something
  gild::flush_standard_streams();
  EXPECT_EQ(out.contents(), "from printf;from cout;");
}

TEST(ConsoleFlush, SinkWritesComeAfterWhatCasesLeftInTheStreams) {
  const StdoutToFile out;
  gild::ConsoleSink sink = gild::ConsoleSink::plain_standard_output();
  std::printf("case output;");
  ASSERT_FALSE(sink.write("test x ... ok\n"));
  ASSERT_FALSE(sink.flush());
  EXPECT_EQ(out.contents(), "case output;test x ... ok\n");
}

// A text long enough to be written straight from where it is kept still
// comes after what the case left in the C stream, and after what the sink
// had pending.
TEST(ConsoleFlush, LongSinkWritesComeAfterWhatCasesLeftInTheStreams) {
  const StdoutToFile out;
  gild::ConsoleSink sink = gild::ConsoleSink::plain_standard_output();
  const std::string long_text(std::size_t{256} * 1024, 'x');
  std::printf("case output;");
  ASSERT_FALSE(sink.write("pending;"));
  ASSERT_FALSE(sink.write(long_text));
  ASSERT_FALSE(sink.write(";after"));
  EXPECT_EQ(out.contents(), "case output;pending;" + long_text);
  ASSERT_FALSE(sink.flush());
  EXPECT_EQ(out.contents(), "case output;pending;" + long_text + ";after");
}

}  // namespace
