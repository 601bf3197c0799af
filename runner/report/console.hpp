#pragma once
// The writes the pretty and terse reports share. A report operation writes
// its pieces and then finishes: the pieces go out together in one flush of
// the sink, the same bytes as a flush after each piece, with one system call
// instead of several. After the first I/O error the sink writes nothing more;
// finish() returns it.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "report/run_tally.hpp"
#include "report/sink.hpp"

namespace gild {

class ConsoleOutput {
 public:
  ConsoleOutput(ConsoleSink sink, bool use_color, std::size_t name_width)
      : sink_(std::move(sink)), use_color_(use_color), name_width_(name_width) {}

  bool use_color() const noexcept { return use_color_; }
  // Flushes what the operation wrote; the first write error, none while
  // everything was written.
  std::error_code finish() { return sink_.flush(); }

  void write_plain(std::string_view text);
  // The word in `color` when colour is on and the sink is a terminal.
  void write_styled(std::string_view word, TermColor color);
  // "test <padded name> ... ", with " - <mode word>" before the dots.
  void write_case_name(const CaseEntry& entry);

  // "<name>: <kind word>\n"
  void write_listed(const TestEntry& entry, std::string_view kind_word);
  // "\nrunning 9 tests (shuffle seed: 7)\n"
  void write_running(std::size_t count, std::optional<std::uint64_t> shuffle_seed);
  void write_timeout(const CaseEntry& entry);

  // The captured output of the listed cases that printed something, then
  // their names in byte order.
  void write_section(std::string_view kind, const std::vector<CaseOutput>& list);
  // "\ntest result: ok. 9 passed; ...; finished in 0.41s\n\n"
  void write_summary(const RunTally& tally);

 private:
  ConsoleSink sink_;
  bool use_color_;
  std::size_t name_width_;
  std::string line_;  // reused for short texts, so that each case allocates nothing
};

}  // namespace gild
