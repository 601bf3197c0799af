/*
 * Tests how text printed to the standard streams is routed, per thread, either to a CaptureBuffer
 * or to the stream's original buffer. Most tests build a RoutedConsole first, so string buffers
 * stand in for the console, then open a CaptureScope on a shared buffer, print, and compare both
 * sides. The later tests use a CaptureBuffer directly for crash reads and failure reports, and a
 * death test freezes the real descriptors in a child process.
 */
#include "process/capture.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using gild::CaptureBuffer;
using gild::CaptureScope;

// Points the three standard streams at string buffers (the "console" of
// these tests), then installs the routing on top.
class RoutedConsole {
 public:
  // The string buffers go in before the routing is installed, so that the routing finds them as
  // the originals to which uncaptured output falls through.
  RoutedConsole()
      : saved_out_(std::cout.rdbuf(&out_)), saved_err_(std::cerr.rdbuf(&err_)),
        saved_log_(std::clog.rdbuf(&log_)) {
    gild::install_print_routing();
  }
  RoutedConsole(const RoutedConsole&) = delete;
  RoutedConsole& operator=(const RoutedConsole&) = delete;
  // Undoes the constructor in reverse. Removing the routing puts back the buffers it found, which
  // are the string buffers here; done last, it would leave the streams pointing at members about
  // to be destroyed.
  ~RoutedConsole() {
    gild::remove_print_routing();
    std::cout.rdbuf(saved_out_);
    std::cerr.rdbuf(saved_err_);
    std::clog.rdbuf(saved_log_);
  }

  std::string out() const { return out_.str(); }
  std::string err() const { return err_.str(); }
  std::string log() const { return log_.str(); }
  std::stringbuf* out_buffer() { return &out_; }

 private:
  // Declared ahead of the saved pointers: members are initialised in declaration order, and the
  // initialisers of those pointers hand these buffers to the streams.
  std::stringbuf out_;
  std::stringbuf err_;
  std::stringbuf log_;
  std::streambuf* saved_out_;
  std::streambuf* saved_err_;
  std::streambuf* saved_log_;
};

TEST(Capture, AllThreeStreamsGoToTheBufferInOrder) {
  RoutedConsole console;
  auto buffer = std::make_shared<CaptureBuffer>();
  {
    CaptureScope scope(buffer);
    std::cout << "one " << 1;
    std::cerr << " two";
    std::clog << " three" << '\n';
    // put and write go around the formatted output operators, so this covers the unformatted path
    // as well.
    std::cout.put('!').write("ab", 2) << std::flush;
  }
  EXPECT_EQ(buffer->contents(), "one 1 two three\n!ab");
  EXPECT_EQ(console.out(), "");
  EXPECT_EQ(console.err(), "");
  EXPECT_EQ(console.log(), "");
}

TEST(Capture, WithoutDestinationOutputReachesTheOriginalBuffers) {
  RoutedConsole console;
  std::cout << "to out\n";
  std::cerr << "to err\n";
  std::clog << "to log\n";
  // A new thread has no capture of its own and prints to the console too. It is joined before the
  // string buffer is read, since a stringbuf has no locking.
  std::thread other([] { std::cout << "from another thread\n"; });
  other.join();
  EXPECT_EQ(console.out(), "to out\nfrom another thread\n");
  EXPECT_EQ(console.err(), "to err\n");
  EXPECT_EQ(console.log(), "to log\n");
}

TEST(Capture, StopReturnsTheThreadToTheConsole) {
  RoutedConsole console;
  auto buffer = std::make_shared<CaptureBuffer>();
  CaptureScope scope(buffer);
  std::cout << "captured";
  EXPECT_EQ(gild::current_capture_buffer(), buffer.get());
  // Ends the capture while the scope object still lives; its destructor runs later, after a stop
  // that has already happened.
  scope.stop();
  EXPECT_EQ(gild::current_capture_buffer(), nullptr);
  std::cout << "shown";
  EXPECT_EQ(buffer->contents(), "captured");
  EXPECT_EQ(console.out(), "shown");
}

TEST(Capture, NullBufferLeavesTheThreadOnTheConsole) {
  RoutedConsole console;
  CaptureScope scope(nullptr);
  std::cout << "shown";
  EXPECT_EQ(gild::current_capture_buffer(), nullptr);
  EXPECT_EQ(console.out(), "shown");
}

TEST(Capture, ConcurrentThreadsKeepTheirBytesApart) {
  RoutedConsole console;
  constexpr int thread_count = 8;
  constexpr int lines = 500;
  std::vector<std::shared_ptr<CaptureBuffer>> buffers;
  buffers.reserve(thread_count);
  for (int i = 0; i < thread_count; ++i) buffers.push_back(std::make_shared<CaptureBuffer>());
  std::vector<std::thread> threads;
  threads.reserve(thread_count);
  for (int i = 0; i < thread_count; ++i) {
    // Each thread holds its own shared_ptr to its buffer, and the vector keeps another for the
    // comparison after the join.
    threads.emplace_back([i, buffer = buffers[static_cast<std::size_t>(i)]] {
      CaptureScope scope(buffer);
      // Lines alternate between two streams, yet the expected text is one unbroken sequence, so
      // both streams must feed the same buffer in print order.
      for (int line = 0; line < lines; ++line) {
        (line % 2 == 0 ? std::cout : std::cerr) << "thread " << i << " line " << line << '\n';
      }
    });
  }
  // The main thread prints to the console meanwhile.
  for (int line = 0; line < lines; ++line) std::cout << "main\n";
  for (std::thread& thread : threads) thread.join();

  for (int i = 0; i < thread_count; ++i) {
    std::string expected;
    for (int line = 0; line < lines; ++line) {
      expected += "thread " + std::to_string(i) + " line " + std::to_string(line) + "\n";
    }
    EXPECT_EQ(buffers[static_cast<std::size_t>(i)]->contents(), expected) << "thread " << i;
  }
  std::string main_lines;
  for (int line = 0; line < lines; ++line) main_lines += "main\n";
  EXPECT_EQ(console.out(), main_lines);
  EXPECT_EQ(console.err(), "");
}

TEST(Capture, RemovingRestoresTheOriginalBuffers) {
  std::stringbuf replacement;
  // Done by hand rather than with RoutedConsole, which would add an install of its own and upset
  // the count of nested pairs.
  std::streambuf* const saved = std::cout.rdbuf(&replacement);
  gild::install_print_routing();
  EXPECT_NE(std::cout.rdbuf(), &replacement);
  gild::install_print_routing();  // nested: the outer pair decides
  gild::remove_print_routing();
  // Two installs and one removal leave one install standing, so the routing must still be in
  // place.
  EXPECT_NE(std::cout.rdbuf(), &replacement);
  gild::remove_print_routing();
  EXPECT_EQ(std::cout.rdbuf(), &replacement);
  // The replacement is a local, so the stream must let go of it before the test returns.
  std::cout.rdbuf(saved);
}

TEST(Capture, BufferOutlivesTheScopeThatFilledIt) {
  RoutedConsole console;
  std::weak_ptr<CaptureBuffer> watcher;
  std::string seen;
  std::thread worker([&] {
    auto buffer = std::make_shared<CaptureBuffer>();
    watcher = buffer;
    {
      CaptureScope scope(buffer);
      std::cout << "kept";
    }
    seen = buffer->contents();
  });
  worker.join();
  EXPECT_EQ(seen, "kept");
  // The worker's own pointer is gone by now, so an expired watcher shows that neither the scope
  // nor the routing kept a reference to the buffer.
  EXPECT_TRUE(watcher.expired());
}

TEST(Capture, CrashReadGivesTheBytesWithoutWaiting) {
  CaptureBuffer buffer;
  buffer.append("partial ");
  buffer.append("output");
  EXPECT_EQ(buffer.contents_unlocked_for_crash(), "partial output");
  // The crash read keeps the buffer locked for good; reading again must not block.
  EXPECT_EQ(buffer.contents_unlocked_for_crash(), "partial output");
}

// A failure report goes into the buffer as head, message and tail; a message
// with room for everything becomes the buffer's storage instead of being
// copied, one without room is copied behind what was there.
TEST(Capture, ReportPiecesFollowWhatWasCaptured) {
  struct Row {
    std::string_view before;
    std::size_t body_room;  // spare capacity of the body beyond its bytes
    bool adopted;
  };
  // The head is 20 bytes and the tail 6. With 14 bytes printed before, the body needs 40 spare
  // bytes to be adopted: 4096 is plenty, 0 is not. In the last row even head and tail do not fit
  // into 8.
  const Row rows[] = {
      {"", 4096, true},
      {"printed first\n", 4096, true},
      {"", 0, false},
      {"printed first\n", 0, false},
      {std::string_view("long output ........................................................"), 8, false},
  };
  const std::string body_bytes(100000, 'm');
  for (const Row& row : rows) {
    CaptureBuffer buffer;
    if (!row.before.empty()) buffer.append(row.before);
    std::string body;
    body.reserve(body_bytes.size() + row.body_room);  // from empty: exactly this capacity
    body.append(body_bytes);
    // The adopted column rests on the exact spare room, so a string that reserved more than asked
    // must stop the test here.
    ASSERT_EQ(body.capacity(), body_bytes.size() + row.body_room);
    // Noted before the move; comparing addresses afterwards is how the test tells an adopted
    // string from a copied one.
    const char* const body_storage = body.data();
    buffer.append("\nthread 'x' failed:\n", std::move(body), "\nhint\n");
    const std::string kept = buffer.take_contents();
    EXPECT_EQ(kept, std::string(row.before) + "\nthread 'x' failed:\n" + body_bytes + "\nhint\n")
        << row.before;
    EXPECT_EQ(kept.data() == body_storage, row.adopted) << row.before << " room " << row.body_room;
    EXPECT_EQ(buffer.contents(), "") << "taken contents leave the buffer empty";
  }
}

// Returns void because a fatal gtest assertion needs that; a failure leaves only this helper, not
// its caller.
void write_text(int fd, std::string_view text) {
  ASSERT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
}

// Freezing is for good, so it runs in a child process. Writers that go
// straight to the descriptors, as the main thread's reports do, are held off.
void freeze_then_write_late() {
  ::dup2(STDERR_FILENO, STDOUT_FILENO);  // a death test sees standard error only
  // From here the plain descriptors no longer reach the console, though writes to them must still
  // succeed in full. Only the two descriptors in the returned object get through.
  const gild::CrashConsole console = gild::freeze_console_output();
  write_text(STDOUT_FILENO, "late output\n");
  write_text(STDERR_FILENO, "late error\n");
  std::cout << "late stream output\n";
  // Pushes the text to the descriptor now. _Exit flushes nothing, so without this the line might
  // be missing merely because it was still buffered.
  std::cout.flush();
  write_text(console.out, "captured output\n");
  write_text(console.err, "crash report\n");
  std::_Exit(0);
}

TEST(CaptureDeathTest, FrozenConsoleKeepsOutDirectWrites) {
  // Anchored at both ends, so a late line before, between or after the two expected ones fails the
  // test.
  EXPECT_EXIT(freeze_then_write_late(), ::testing::ExitedWithCode(0), "^captured output\ncrash report\n$");
}

}  // namespace
