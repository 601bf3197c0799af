#pragma once
// check_range_eq is in gild/checks.hpp now; for one release this header
// still brings it.

#include "gild/checks.hpp"  // IWYU pragma: export
