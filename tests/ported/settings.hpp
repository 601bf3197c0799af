#pragma once
// The code that the ported suite checks: settings files of "key = value"
// lines, with comments after '#' and blank lines.

#include <map>
#include <stdexcept>
#include <string>
#include <string_view>

namespace ported {

using Settings = std::map<std::string, std::string, std::less<>>;

class ParseError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Throws ParseError("line N: ...") for a line that is not a setting.
Settings parse_settings(std::string_view text);

// One "key = value" line per setting, in key order.
std::string format_settings(const Settings& settings);

// The value of `key` read as T (int, double, bool or std::string); throws
// ParseError naming the key when it is missing or does not read as T.
template <class T>
T setting_as(const Settings& settings, std::string_view key);

}  // namespace ported
