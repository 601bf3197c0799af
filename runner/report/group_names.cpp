#include "report/group_names.hpp"

#include <cstddef>

namespace gild {
namespace {

struct Separators {
  std::optional<std::size_t> last_outside;  // the last "::" outside angle brackets
  std::optional<std::size_t> last;          // the last "::" at all
  bool paired = true;                       // the brackets pair up
};

// A run of colons ("a:::b") counts as one separator at its start.
Separators separators(std::string_view name) {
  Separators found;
  std::size_t depth = 0;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    if (c == '<') {
      ++depth;
    } else if (c == '>') {
      if (depth == 0) found.paired = false;
      if (depth > 0) --depth;
    } else if (c == ':' && i + 1 < name.size() && name[i + 1] == ':') {
      found.last = i;
      if (depth == 0) found.last_outside = i;
      while (i + 1 < name.size() && name[i + 1] == ':') ++i;
    }
  }
  if (depth != 0) found.paired = false;
  return found;
}

}  // namespace

GroupSplit split_at_last_group(std::string_view name) {
  const Separators found = separators(name);
  const std::optional<std::size_t> at = found.paired ? found.last_outside : found.last;
  if (!at || *at == 0) return {{}, name};
  return {name.substr(0, *at), name.substr(*at + 2)};
}

}  // namespace gild
