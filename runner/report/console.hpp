#pragma once
// The writes the pretty and terse reports share. Each piece is flushed as soon
// as it is written. After the first I/O error the sink writes nothing more;
// an operation writes its pieces and then returns error().

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <system_error>
#include <vector>

#include "report/sink.hpp"
#include "run_tally.hpp"

namespace gild {

class ConsoleOutput {
 public:
  ConsoleOutput(ConsoleSink sink, bool use_color, std::size_t name_width)
      : sink_(std::move(sink)), use_color_(use_color), name_width_(name_width) {}

  bool use_color() const noexcept { return use_color_; }
  // The first write error; none while everything was written.
  std::error_code error() const noexcept { return sink_.error(); }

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
};

}  // namespace gild
