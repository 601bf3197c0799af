/*
 * Runs gild::detail::retry_on_eintr against a scripted callable, which replays fixed results and
 * counts its calls, and then against real pipe reads and writes. The scripted test settles which
 * outcomes cause another call; the pipe test checks that result type, byte counts, end of file and
 * errno come through unchanged.
 */
#include "gild/eintr.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <string_view>
#include <type_traits>
#include <vector>

namespace {

struct Attempt {
  long result;
  int error;  // errno after a failed attempt
};

// Plays the attempts in order and counts the calls.
struct ScriptedCall {
  std::vector<Attempt> attempts;
  std::size_t calls = 0;

  // Like a system call, sets errno on failure and leaves it alone on success. at() throws once the
  // script is used up, so one retry too many fails the test instead of reading past the vector.
  long operator()() {
    const Attempt attempt = attempts.at(calls++);
    if (attempt.result == -1) errno = attempt.error;
    return attempt.result;
  }
};

TEST(RetryOnEintr, RetriesOnlyCallsInterruptedBySignals) {
  const struct {
    std::vector<Attempt> attempts;
    long result;
    std::size_t calls;
    int error;
  } rows[] = {
      {{{5, 0}}, 5, 1, 0},
      {{{0, 0}}, 0, 1, 0},
      {{{-1, EINTR}, {7, 0}}, 7, 2, 0},
      {{{-1, EINTR}, {-1, EINTR}, {-1, EINTR}, {0, 0}}, 0, 4, 0},
      {{{-1, EBADF}}, -1, 1, EBADF},
      {{{-1, EINTR}, {-1, EAGAIN}}, -1, 2, EAGAIN},
      // Only -1 means failure: another negative value with a stale EINTR is
      // a result.
      {{{-2, 0}}, -2, 1, 0},
  };
  for (const auto& row : rows) {
    ScriptedCall call{row.attempts};
    errno = EINTR;  // left over from something earlier
    const long result = gild::detail::retry_on_eintr(call);
    EXPECT_EQ(result, row.result);
    EXPECT_EQ(call.calls, row.calls);
    if (result == -1) {
      EXPECT_EQ(errno, row.error);
    }
  }
}

TEST(RetryOnEintr, PassesSystemCallResultsThrough) {
  int ends[2] = {-1, -1};
  ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
  const ssize_t written = gild::detail::retry_on_eintr([&] { return ::write(ends[1], "abc", 3); });
  static_assert(std::is_same_v<decltype(written), const ssize_t>);
  EXPECT_EQ(written, 3);
  ::close(ends[1]);
  char bytes[8] = {};
  EXPECT_EQ(gild::detail::retry_on_eintr([&] { return ::read(ends[0], bytes, sizeof bytes); }), 3);
  EXPECT_EQ(std::string_view(bytes, 3), "abc");
  // The write end is closed and the three bytes are consumed, so read returns 0 for end of file, a
  // result that must not be retried.
  EXPECT_EQ(gild::detail::retry_on_eintr([&] { return ::read(ends[0], bytes, sizeof bytes); }), 0);
  ::close(ends[0]);
  EXPECT_EQ(gild::detail::retry_on_eintr([&] { return ::read(ends[0], bytes, sizeof bytes); }), -1);
  EXPECT_EQ(errno, EBADF);
}

}  // namespace
