// How a failed check's text leaves it: thrown as a gild::Failure or recorded
// for the case.

#include <string>
#include <utility>

#include "gild/checks.hpp"
#include "gild/fail.hpp"
#include "suite/case_checks.hpp"

namespace gild {

void fail(std::string message, SourceLocation where) {
  throw Failure(detail::decorated_failure_text(std::move(message)), where);
}

namespace detail {

void report_failure(Disposition disposition, std::string text, SourceLocation where) {
  if (disposition == Disposition::fatal) fail(std::move(text), where);
  record_failure(std::move(text), where);
}

}  // namespace detail
}  // namespace gild
