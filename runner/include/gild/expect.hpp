#pragma once
// The non-fatal checks joined their fatal twins in gild/checks.hpp, and
// in_this_case moved to gild/in_this_case.hpp. For one release this header
// still brings both.

#include "gild/checks.hpp"        // IWYU pragma: export
#include "gild/in_this_case.hpp"  // IWYU pragma: export
