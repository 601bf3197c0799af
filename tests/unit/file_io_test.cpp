#include "gild/file_io.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "gild/unique_fd.hpp"
#include "golden_scratch.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;
using golden_testing::ScratchDir;

struct Pipe {
  gild::detail::UniqueFd read_end;
  gild::detail::UniqueFd write_end;
};

Pipe open_pipe() {
  int ends[2] = {-1, -1};
  EXPECT_EQ(::pipe2(ends, O_CLOEXEC), 0);
  return {gild::detail::UniqueFd(ends[0]), gild::detail::UniqueFd(ends[1])};
}

// Bytes of every value, in a pattern that does not repeat every 256 bytes.
std::string varied_bytes(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 31 + i / 251);
  return bytes;
}

// Ignores SIGPIPE while it lives, so that a write to a pipe without a reader
// fails with EPIPE instead of ending the test.
class SigpipeIgnored {
 public:
  SigpipeIgnored() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    ::sigaction(SIGPIPE, &ignore, &previous_);
  }
  SigpipeIgnored(const SigpipeIgnored&) = delete;
  SigpipeIgnored& operator=(const SigpipeIgnored&) = delete;
  ~SigpipeIgnored() { ::sigaction(SIGPIPE, &previous_, nullptr); }

 private:
  struct sigaction previous_ {};
};

TEST(WriteAll, WritesEveryByteThroughAPipeThatIsReadMeanwhile) {
  Pipe pipe = open_pipe();
  // Far more than a pipe holds: the writer blocks until the reader catches up.
  const std::string sent = varied_bytes(3 << 20);
  std::string received;
  std::thread reader([&] {
    while (gild::detail::read_append(pipe.read_end.get(), received, 65536) > 0) {
    }
  });
  EXPECT_FALSE(gild::detail::write_all(pipe.write_end.get(), sent));
  pipe.write_end.reset();
  reader.join();
  EXPECT_TRUE(received == sent) << received.size() << " bytes received of " << sent.size();
}

TEST(WriteAll, GivesTheErrorOfTheWriteThatFailed) {
  const SigpipeIgnored ignored;
  Pipe pipe = open_pipe();
  pipe.read_end.reset();
  EXPECT_EQ(gild::detail::write_all(pipe.write_end.get(), "x"),
            std::error_code(EPIPE, std::system_category()));
  EXPECT_EQ(gild::detail::write_all(-1, "x"), std::error_code(EBADF, std::system_category()));
  EXPECT_FALSE(gild::detail::write_all(-1, ""));  // nothing to write: no call at all
}

// Reading a long stream costs a logarithmic number of reallocations, and the
// spare capacity never exceeds what doubling leaves.
TEST(ReadAppend, GrowsGeometricallyAndReadsStraightIntoTheVector) {
  const gild::detail::UniqueFd zeros(::open("/dev/zero", O_RDONLY | O_CLOEXEC));
  ASSERT_TRUE(zeros);
  Bytes bytes{7};
  int reallocations = 0;
  constexpr std::size_t total = 16u << 20;
  while (bytes.size() < total) {
    const std::uint8_t* before = bytes.data();
    ASSERT_GT(gild::detail::read_append(zeros.get(), bytes, 65536), 0);
    if (bytes.data() != before) ++reallocations;
    ASSERT_LE(bytes.capacity(), 2 * bytes.size() + 65536);
  }
  EXPECT_LE(reallocations, 12);  // 16 MiB from one byte, doubling from 64 KiB
  EXPECT_EQ(bytes.front(), 7);
  EXPECT_EQ(std::count(bytes.begin() + 1, bytes.end(), 0), static_cast<std::ptrdiff_t>(bytes.size() - 1));
}

TEST(ReadAppend, EndOfFileAndErrorsLeaveTheBytesAsTheyWere) {
  Pipe pipe = open_pipe();
  const std::string sent = varied_bytes(5);
  ASSERT_FALSE(gild::detail::write_all(pipe.write_end.get(), sent));
  pipe.write_end.reset();
  std::string text = "kept";
  EXPECT_EQ(gild::detail::read_append(pipe.read_end.get(), text, 100), 5);
  EXPECT_EQ(gild::detail::read_append(pipe.read_end.get(), text, 100), 0);
  EXPECT_EQ(gild::detail::read_append(-1, text, 100), -1);
  EXPECT_EQ(errno, EBADF);
  EXPECT_EQ(text, "kept" + sent);
}

TEST(WholeFile, WrittenBytesReadBackUnchanged) {
  const ScratchDir dir;
  const std::filesystem::path path = dir.path() / "file";
  // Empty, a NUL and bytes that are not UTF-8, and more than one read takes.
  for (const std::string& content : {std::string(), std::string("a\0b\xFF\r\n", 6), varied_bytes(100000)}) {
    ASSERT_FALSE(gild::detail::write_whole_file(path, content));
    const gild::Expected<std::string> read = gild::detail::read_whole_file(path);
    ASSERT_TRUE(read.has_value()) << read.error().message();
    EXPECT_TRUE(*read == content) << read->size() << " bytes read of " << content.size();
  }
}

// Room for the file as stat gives its size, so a small file costs little
// more than its bytes; a file whose size stat cannot tell is still read to
// its end.
TEST(WholeFile, TakesRoomForTheFileItself) {
  const ScratchDir dir;
  const std::filesystem::path path = dir.path() / "file";
  ASSERT_FALSE(gild::detail::write_whole_file(path, "0\n"));
  const gild::Expected<std::string> small = gild::detail::read_whole_file(path);
  ASSERT_TRUE(small.has_value());
  EXPECT_EQ(*small, "0\n");
  EXPECT_LT(small->capacity(), 64u);
  ASSERT_FALSE(gild::detail::write_whole_file(path, ""));
  const gild::Expected<std::string> empty = gild::detail::read_whole_file(path);
  ASSERT_TRUE(empty.has_value());
  EXPECT_EQ(*empty, "");
  EXPECT_LT(empty->capacity(), 64u);

  const gild::Expected<std::string> unsized = gild::detail::read_whole_file("/proc/self/status");
  ASSERT_TRUE(unsized.has_value()) << unsized.error().message();
  EXPECT_TRUE(unsized->starts_with("Name:")) << *unsized;
  EXPECT_NE(unsized->find("\nPid:"), std::string::npos) << *unsized;
}

TEST(WholeFile, WritingEmptiesTheOldContentFirst) {
  const ScratchDir dir;
  const std::filesystem::path path = dir.path() / "file";
  ASSERT_FALSE(gild::detail::write_whole_file(path, "a longer old content\n"));
  ASSERT_FALSE(gild::detail::write_whole_file(path, "new\n"));
  EXPECT_EQ(gild::detail::read_whole_file(path).value(), "new\n");
}

TEST(WholeFile, ErrorsCarryTheSystemsCode) {
  const ScratchDir dir;
  const gild::Expected<std::string> missing = gild::detail::read_whole_file(dir.path() / "missing");
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(missing.error(), std::error_code(ENOENT, std::system_category()));
  const gild::Expected<std::string> directory = gild::detail::read_whole_file(dir.path());
  ASSERT_FALSE(directory.has_value());
  EXPECT_EQ(directory.error(), std::error_code(EISDIR, std::system_category()));
  EXPECT_EQ(gild::detail::write_whole_file(dir.path() / "no" / "file", "x"),
            std::error_code(ENOENT, std::system_category()));
}

}  // namespace
