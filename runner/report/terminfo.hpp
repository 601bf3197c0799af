#pragma once
// The colour sequences of a terminal description, read through terminfo, and
// how the description's colour count limits the colours it can show.

#include <array>
#include <optional>
#include <string>

namespace gild {

// The escape sequences that a terminal description gives: the foreground for
// colour numbers 0 to 15 (empty where the description cannot set that colour)
// and the reset sequence (empty when it has none).
struct TerminalColors {
  std::array<std::string, 16> foreground{};
  std::string reset;
};

// Reads the terminal description named `term` through terminfo. None when no
// description can be found; never prints anything.
std::optional<TerminalColors> load_terminal_colors(const char* term);

// The number the description's "setaf" is expanded with to show `color`
// (0 to 15), or none when its `color_count` does not reach it: a bright colour
// (8 to 15) falls back to its plain form on a terminal of eight colours.
std::optional<int> foreground_number(int color, int color_count);

}  // namespace gild
