#pragma once
// How a terminal description's colour count limits the colours it can show.
// load_terminal_colors itself is declared in report/sink.hpp.

#include <optional>

namespace gild {

// The number the description's "setaf" is expanded with to show `color`
// (0 to 15), or none when its `color_count` does not reach it: a bright colour
// (8 to 15) falls back to its plain form on a terminal of eight colours.
std::optional<int> foreground_number(int color, int color_count);

}  // namespace gild
