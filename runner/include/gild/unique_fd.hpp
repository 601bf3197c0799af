#pragma once
// Owns one file descriptor and closes it with its owner.
// Not API (gild::detail): shared by the runner and the support tier.

#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>

namespace gild::detail {

class UniqueFd {
 public:
  UniqueFd() noexcept = default;
  explicit UniqueFd(int fd) noexcept : fd_(fd) {}
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    reset(other.release());
    return *this;
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  ~UniqueFd() { reset(); }

  // -1 when nothing is held.
  int get() const noexcept { return fd_; }
  explicit operator bool() const noexcept { return fd_ >= 0; }

  // Hands the descriptor over without closing it.
  int release() noexcept { return std::exchange(fd_, -1); }

  // Closes what is held and holds `fd` instead.
  void reset(int fd = -1) noexcept {
    if (fd_ >= 0 && fd_ != fd) ::close(fd_);
    fd_ = fd;
  }

  // Closes now and says whether that failed: where data must have landed,
  // since a file system may report a failed write only at close. After EINTR
  // the descriptor is gone on Linux, so that is no error and never retried.
  std::error_code close() noexcept {
    const int fd = release();
    if (fd >= 0 && ::close(fd) != 0 && errno != EINTR) return {errno, std::system_category()};
    return {};
  }

 private:
  int fd_ = -1;
};

}  // namespace gild::detail

// Kept for one release, for code that used the names at the top of the
// namespace; each says what replaces it.
namespace gild {

using UniqueFd [[deprecated("use gild::detail::UniqueFd")]] = detail::UniqueFd;

}  // namespace gild
