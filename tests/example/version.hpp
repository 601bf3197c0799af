#pragma once
// The code that the example suite checks: versions written "1.2.3".

#include <compare>
#include <optional>
#include <ostream>
#include <string_view>

namespace example {

struct Version {
  unsigned major_version = 0;
  unsigned minor_version = 0;
  unsigned patch_version = 0;

  auto operator<=>(const Version&) const = default;
};

// Three decimal numbers separated by dots, nothing else; none when the text
// is not that or a number does not fit.
std::optional<Version> try_parse_version(std::string_view text);

// Like try_parse_version; throws std::invalid_argument naming the text.
Version parse_version(std::string_view text);

std::ostream& operator<<(std::ostream& stream, const Version& version);

}  // namespace example
