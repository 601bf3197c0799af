#pragma once
// What gild::skip throws (gild/skip.hpp): the reason a case ended as
// ignored. Deliberately no std::exception, so that a suite's handlers for
// its own errors do not take it for one; the case runner catches it before
// anything else and judges the case ignored.

#include <string>

namespace gild::detail {

struct CaseSkipped {
  std::string reason;
};

}  // namespace gild::detail
