#pragma once
// Standard output as the reporters see it: bytes, flushes, and, on a terminal
// that has a description, two colour operations. Like a stream, the sink
// keeps its first I/O error: from then on it writes nothing more and every
// operation returns that error, so a reporter writes its pieces and checks
// once at the end of an operation.
//
// The Windows console form (text attributes of the console) is not built on
// this platform: colour comes only from the terminal description named by TERM.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "report/terminfo.hpp"

namespace gild {

enum class TermColor : std::uint8_t { Red = 1, Green = 2, Yellow = 3, Cyan = 6 };

class ConsoleSink {
 public:
  // Standard output; the Terminal form when `term` (TERM's value) names a
  // known description.
  static ConsoleSink standard_output(const std::optional<std::string>& term);
  // Standard output without colour operations.
  static ConsoleSink plain_standard_output();
  // Bytes appended to `buffer`; for tests and for building text in memory.
  static ConsoleSink memory(std::string& buffer, std::optional<TerminalColors> colors = {});
  // Every write after the first `ok_writes` fails with `error`; for tests.
  static ConsoleSink failing(std::string& buffer, std::size_t ok_writes, std::error_code error);

  ConsoleSink(ConsoleSink&&) noexcept = default;
  ConsoleSink& operator=(ConsoleSink&&) noexcept = default;
  ConsoleSink(const ConsoleSink&) = delete;
  ConsoleSink& operator=(const ConsoleSink&) = delete;
  ~ConsoleSink();

  bool is_terminal() const noexcept { return colors_.has_value(); }

  // Each returns the sink's first error, this operation's or an earlier one's.
  std::error_code write(std::string_view bytes);
  std::error_code flush();
  // Terminal form only; writes nothing on a Plain sink.
  std::error_code set_foreground(TermColor color);
  std::error_code reset();

  // The first error of a write or flush; none while everything succeeded.
  std::error_code error() const noexcept { return error_; }

 private:
  // Texts at least this long are written at once, not kept pending; pending
  // bytes go out once they reach it.
  static constexpr std::size_t direct_write_size = std::size_t{64} * 1024;

  ConsoleSink() = default;
  std::error_code write_out(std::string_view bytes) const;

  int fd_ = -1;  // standard output, or -1 for a memory sink
  std::string* memory_ = nullptr;
  std::string pending_;  // bytes not yet handed to the descriptor
  std::optional<TerminalColors> colors_;
  std::optional<std::size_t> writes_left_;
  std::error_code injected_error_;
  std::error_code error_;
};

}  // namespace gild
