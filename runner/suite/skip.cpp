/*
 * Ends a case by throwing CaseSkipped with the reason copied.
 */
#include "gild/skip.hpp"

#include <string>

#include "suite/skip.hpp"

namespace gild {

void skip(std::string_view why) { throw detail::CaseSkipped{std::string(why)}; }

}  // namespace gild
