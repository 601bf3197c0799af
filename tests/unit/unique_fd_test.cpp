#include "gild/unique_fd.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace {

bool is_open(int fd) { return ::fcntl(fd, F_GETFD) != -1; }

// A descriptor nobody else in the test process uses while it lives.
int fresh_descriptor() {
  const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  EXPECT_GE(fd, 0);
  return fd;
}

TEST(UniqueFd, ClosesWhatItHoldsWhenItEnds) {
  int fd = -1;
  {
    const gild::detail::UniqueFd owner(fresh_descriptor());
    fd = owner.get();
    ASSERT_TRUE(owner);
    EXPECT_TRUE(is_open(fd));
  }
  EXPECT_FALSE(is_open(fd));
}

TEST(UniqueFd, EmptyHoldsNothing) {
  const gild::detail::UniqueFd empty;
  EXPECT_FALSE(empty);
  EXPECT_EQ(empty.get(), -1);
  const gild::detail::UniqueFd failed_open(::open("/nonexistent/gild", O_RDONLY));
  EXPECT_FALSE(failed_open);
}

TEST(UniqueFd, MovingHandsTheDescriptorOverOnce) {
  gild::detail::UniqueFd first(fresh_descriptor());
  const int fd = first.get();
  gild::detail::UniqueFd second(std::move(first));
  EXPECT_FALSE(first);  // NOLINT(bugprone-use-after-move): a moved-from owner holds nothing
  EXPECT_EQ(second.get(), fd);

  gild::detail::UniqueFd third(fresh_descriptor());
  const int replaced = third.get();
  third = std::move(second);
  EXPECT_EQ(third.get(), fd);
  EXPECT_FALSE(is_open(replaced));
  EXPECT_TRUE(is_open(fd));

  gild::detail::UniqueFd& same = third;
  third = std::move(same);  // moving onto itself keeps the descriptor
  EXPECT_TRUE(is_open(fd));
  EXPECT_EQ(third.get(), fd);
}

TEST(UniqueFd, ReleaseKeepsItOpenAndResetClosesIt) {
  gild::detail::UniqueFd owner(fresh_descriptor());
  const int fd = owner.release();
  EXPECT_FALSE(owner);
  EXPECT_TRUE(is_open(fd));

  owner.reset(fd);
  owner.reset(fd);  // the same descriptor again is no close
  EXPECT_TRUE(is_open(fd));
  owner.reset();
  EXPECT_FALSE(owner);
  EXPECT_FALSE(is_open(fd));
}

TEST(UniqueFd, CloseNowReportsAFailedClose) {
  gild::detail::UniqueFd owner(fresh_descriptor());
  const int fd = owner.get();
  EXPECT_FALSE(owner.close());
  EXPECT_FALSE(owner);
  EXPECT_FALSE(is_open(fd));
  EXPECT_FALSE(owner.close());  // nothing held: nothing to fail

  // A number that is no open descriptor: close fails with EBADF.
  gild::detail::UniqueFd stale(fd);
  EXPECT_EQ(stale.close(), std::error_code(EBADF, std::system_category()));
  EXPECT_FALSE(stale);
}

}  // namespace
