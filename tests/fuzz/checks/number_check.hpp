#pragma once
// Readers of the number texts the reports print, each checking the layout it
// promises before giving the value back.

#include <cstdint>
#include <string>
#include <string_view>

namespace fuzz {

struct GroupedNumber {
  std::string plain;  // the number without its commas ("1234005.25")
  std::string error;  // empty when the layout holds
};

// "1,234,005.25", "12.50", "1234,567,890,123.00": groups of three digits
// for the thousands, millions and billions, all that lies above a billion
// whole in front, always two decimals.
GroupedNumber read_grouped_number(std::string_view text);

struct DurationRead {
  std::uint64_t units = 0;  // the value in units of the last decimal shown
  std::string error;
};

// Seconds with exactly `decimals` decimals and "s" ("0.005s", "61.999s").
DurationRead read_duration_text(std::string_view text, int decimals);

// "-"? then "0" or digits without a leading zero, then optionally "." and
// digits not ending in zero: a decimal with no exponent and nothing to spare.
bool is_plain_decimal(std::string_view text);

// The decimal one unit greater in its last digit ("0.19" gives "0.20",
// "-9.9" gives "-10.0"): magnitudes grow, the sign stays.
std::string next_decimal_up(std::string_view text);

}  // namespace fuzz
