#include "gild/support/pipe_drain.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "gild/unique_fd.hpp"
#include "golden_scratch.hpp"

namespace {

using gild::detail::UniqueFd;
using golden_testing::HangGuard;
using Bytes = std::vector<std::uint8_t>;

struct Pipe {
  gild::detail::UniqueFd read_end;
  gild::detail::UniqueFd write_end;
};

Pipe make_pipe() {
  int fds[2] = {-1, -1};
  EXPECT_EQ(::pipe2(fds, O_CLOEXEC), 0);
  return Pipe{gild::detail::UniqueFd(fds[0]), gild::detail::UniqueFd(fds[1])};
}

Bytes pattern(std::size_t size, std::uint8_t seed) {
  Bytes bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(seed + i * 31 + i / 251);
  return bytes;
}

void write_bytes(const Pipe& pipe, const Bytes& bytes) {
  ASSERT_EQ(::write(pipe.write_end.get(), bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
}

// The sinks grow to what the pipes held: a tool that prints a line costs a
// line of memory, not a pipe's capacity.
TEST(DrainPipes, WithoutAnExitDescriptorBothPipesAreReadToTheirEnd) {
  Pipe out = make_pipe();
  Pipe err = make_pipe();
  write_bytes(out, pattern(1000, 1));
  write_bytes(err, pattern(3, 2));
  out.write_end.reset();
  err.write_end.reset();
  Bytes out_bytes;
  Bytes err_bytes;
  EXPECT_EQ(gild::support::drain_pipes({out.read_end.get(), err.read_end.get(), -1}, out_bytes, err_bytes),
            std::error_code());
  EXPECT_EQ(out_bytes, pattern(1000, 1));
  EXPECT_EQ(err_bytes, pattern(3, 2));
  EXPECT_LT(out_bytes.capacity(), 4096u);
  EXPECT_LT(err_bytes.capacity(), 64u);
}

struct GraceRow {
  const char* what;
  std::chrono::milliseconds grace;
};

// The child has ended but something it left running holds both pipes open:
// the drain stops after the grace, with everything the pipes held -- more
// than one read takes, so the last of it comes from the final sweep.
TEST(DrainPipes, AfterTheExitTheGraceEndsTheReadingWithAllThatWasWritten) {
  const GraceRow rows[] = {{"no grace", std::chrono::milliseconds(0)},
                           {"the suite's grace", gild::support::pipe_grace_after_exit}};
  for (const GraceRow& row : rows) {
    Pipe out = make_pipe();
    Pipe err = make_pipe();
    Pipe exited = make_pipe();
    for (const Pipe* pipe : {&out, &err}) {
      ASSERT_GE(::fcntl(pipe->write_end.get(), F_SETPIPE_SZ, 1 << 20), 1 << 20) << row.what;
    }
    const Bytes written_out = pattern(700000, 3);
    const Bytes written_err = pattern(300000, 4);
    write_bytes(out, written_out);
    write_bytes(err, written_err);
    ASSERT_EQ(::write(exited.write_end.get(), "x", 1), 1);

    // A drain that waits for end of file gets it when the guard closes the
    // writing ends.
    HangGuard guard(std::chrono::seconds(60), [&] {
      out.write_end.reset();
      err.write_end.reset();
    });
    Bytes out_bytes;
    Bytes err_bytes;
    const std::error_code error = gild::support::drain_pipes(
        {out.read_end.get(), err.read_end.get(), exited.read_end.get()}, out_bytes, err_bytes, row.grace);
    EXPECT_FALSE(guard.dismiss()) << row.what;
    EXPECT_EQ(error, std::error_code()) << row.what;
    EXPECT_EQ(out_bytes, written_out) << row.what;
    EXPECT_EQ(err_bytes, written_err) << row.what;
  }
}

}  // namespace
