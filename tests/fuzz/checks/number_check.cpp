/*
 * Checks number texts strictly by layout and then rebuilds or converts their value. The two
 * readers report a broken layout through the error field of their result, while is_plain_decimal
 * answers yes or no. next_decimal_up checks nothing and works on the digits as text, so neither
 * the size of the number nor rounding matters to it.
 */
#include "fuzz/checks/number_check.hpp"

#include <charconv>

namespace fuzz {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool all_digits(std::string_view text) {
  for (const char c : text) {
    if (!is_digit(c)) return false;
  }
  // Empty text is no number, which also catches a missing whole part such as in ".50".
  return !text.empty();
}

}  // namespace

GroupedNumber read_grouped_number(std::string_view text) {
  GroupedNumber read;
  const std::size_t point = text.find('.');
  // The point and two decimals make three characters.
  if (point == std::string_view::npos || text.size() - point != 3 || !all_digits(text.substr(point + 1))) {
    read.error = "not two decimals";
    return read;
  }
  std::string_view whole = text.substr(0, point);
  const std::size_t first_comma = whole.find(',');
  const std::string_view lead = whole.substr(0, first_comma);
  std::size_t groups = 0;
  // "1,234,005.25" starts as 1, gains 234 and 005 from the groups and gets .25 at the end.
  read.plain = lead;
  if (first_comma != std::string_view::npos) {
    std::string_view rest = whole.substr(first_comma);
    while (!rest.empty()) {
      if (rest.size() < 4 || rest.front() != ',' || !all_digits(rest.substr(1, 3))) {
        read.error = "a group is not three digits";
        return read;
      }
      read.plain.append(rest.substr(1, 3));
      rest.remove_prefix(4);
      ++groups;
    }
  }
  // A lone 0 may stand in front of the point but not of a group, so "0.50" passes while "0,123.00"
  // and "01.00" do not.
  if (!all_digits(lead) || (lead.size() > 1 && lead.front() == '0') || (groups > 0 && lead == "0")) {
    read.error = "bad leading digits";
  } else if (groups > 3) {
    read.error = "a group above the billions";
  } else if (groups < 3 && lead.size() > 3) {
    // With all three groups present the lead may be longer, so "1234,567,890,123.00" passes and
    // "1234,567.00" does not.
    read.error = "more than three digits in front of fewer than three groups";
  }
  read.plain.append(text.substr(point));
  return read;
}

DurationRead read_duration_text(std::string_view text, int decimals) {
  DurationRead read;
  const std::size_t point = text.find('.');
  const auto wanted = static_cast<std::size_t>(decimals);
  // The 2 counts the point and the "s": "0.005s" with three decimals is 1 + 3 + 2 = 6 long.
  if (point == std::string_view::npos || !text.ends_with('s') || text.size() != point + wanted + 2) {
    read.error = "not seconds with the right decimals";
    return read;
  }
  const std::string_view whole = text.substr(0, point);
  const std::string_view fraction = text.substr(point + 1, wanted);
  if (!all_digits(whole) || !all_digits(fraction) || (whole.size() > 1 && whole.front() == '0')) {
    read.error = "not plain digits";
    return read;
  }
  std::uint64_t seconds = 0;
  std::uint64_t part = 0;
  const auto [whole_end, whole_error] = std::from_chars(whole.data(), whole.data() + whole.size(), seconds);
  const auto [part_end, part_error] =
      std::from_chars(fraction.data(), fraction.data() + fraction.size(), part);
  std::uint64_t scale = 1;
  for (int i = 0; i < decimals; ++i) scale *= 10;
  if (whole_error != std::errc{} || part_error != std::errc{} || seconds > UINT64_MAX / scale) {
    read.error = "out of range";
    return read;
  }
  // "61.999s" with three decimals gives 61 * 1000 + 999 = 61999.
  read.units = seconds * scale + part;
  return read;
}

bool is_plain_decimal(std::string_view text) {
  if (text.starts_with('-')) text.remove_prefix(1);
  const std::size_t point = text.find('.');
  const std::string_view whole = text.substr(0, point);
  if (!all_digits(whole) || (whole.size() > 1 && whole.front() == '0')) return false;
  if (point == std::string_view::npos) return true;
  const std::string_view fraction = text.substr(point + 1);
  return all_digits(fraction) && fraction.back() != '0';
}

std::string next_decimal_up(std::string_view text) {
  std::string next(text);
  std::size_t pos = next.size();
  // Goes from the right: a 9 becomes 0 and carries on, another digit goes up by one and ends the
  // work. "0.19" turns into "0.10" and then "0.20".
  while (pos > 0) {
    --pos;
    if (next[pos] == '.') continue;
    if (next[pos] == '-') break;
    if (next[pos] != '9') {
      ++next[pos];
      return next;
    }
    next[pos] = '0';
  }
  // Every digit carried: one more digit in front.
  next.insert(next.starts_with('-') ? 1 : 0, 1, '1');
  return next;
}

}  // namespace fuzz
