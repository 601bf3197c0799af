#pragma once
// The command-line grammar: which options were given, with which values, and
// the free arguments. Meaning and validation come afterwards (options.cpp).

#include <array>
#include <span>
#include <string>
#include <vector>

#include "gild/expected.hpp"
#include "options/options_table.hpp"
#include "process/error_line.hpp"

namespace gild {

struct ScannedArguments {
  // One element per occurrence, in command-line order; flags record "".
  std::array<std::vector<std::string>, option_count> occurrences;
  std::vector<std::string> free_arguments;

  bool given(OptionId id) const { return !occurrences[static_cast<std::size_t>(id)].empty(); }
  // The value of a single-value option; "" when it was not given.
  const std::string& value(OptionId id) const;
  const std::vector<std::string>& values(OptionId id) const {
    return occurrences[static_cast<std::size_t>(id)];
  }
};

// `arguments` excludes the program name. On a grammar error, the usage
// message of the first one met: scanning errors left to right, then repeats.
Expected<ScannedArguments, RunStop> scan_arguments(std::span<const std::string> arguments);

}  // namespace gild
