#pragma once
// The runner's options in one table: the parser and the help text both read
// it, so an option cannot be accepted without being documented or the reverse.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "options/variables.hpp"

namespace gild {

// In table order; the help lists the options in this order and duplicate
// errors name the earliest repeated one.
enum class OptionId : std::uint8_t {
  IncludeIgnored,
  Ignored,
  ForceRunInProcess,
  ExcludeShouldFail,
  Test,
  Bench,
  List,
  FailFast,
  Help,
  Logfile,
  NoCapture,
  TestThreads,
  Skip,
  Quiet,
  Exact,
  Color,
  Format,
  ShowOutput,
  Unstable,
  ReportTime,
  EnsureTime,
  Shuffle,
  ShuffleSeed,
  NoCaptureDeprecated,
};
inline constexpr std::size_t option_count = 24;

enum class ArgumentKind : std::uint8_t {
  None,      // a flag, at most once
  Single,    // one value, at most once
  Repeated,  // one value each time, any number of times
};

struct OptionRow {
  OptionId id;
  char short_name;             // '\0' when the option has none
  std::string_view long_name;  // empty when the option has none
  ArgumentKind argument;
  std::string_view hint;
  // Line breaks are part of the layout; each line is word-wrapped on its own.
  std::string_view description;
  bool listed;  // shown in the help
  // The variable read when the option is absent (variables.hpp); empty when
  // none is.
  std::string_view environment = {};
};

std::span<const OptionRow> option_table();
const OptionRow& option_row(OptionId id);
const OptionRow* find_long_option(std::string_view name);
const OptionRow* find_short_option(char name);

// The name messages use: the long name, else the short character.
std::string option_display_name(const OptionRow& row);

}  // namespace gild
