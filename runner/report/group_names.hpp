#pragma once
// A case's name as a result file's class and case: split at its last group
// separator "::" that stands outside template arguments, so that a case of
// `Typed<std::string>` keeps its type whole in its class.

#include <optional>
#include <string_view>
#include <utility>

namespace gild {

struct GroupSplit {
  std::string_view group;  // empty when the name has no separator to split at
  std::string_view name;

  bool operator==(const GroupSplit&) const = default;
};

// A name whose angle brackets do not pair up is split at its last "::" as
// it stands: a '<' there is text ("a < b"), not a template's.
GroupSplit split_at_last_group(std::string_view name);

}  // namespace gild
