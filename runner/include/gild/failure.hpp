#pragma once
// gild::Failure is in gild/fail.hpp, and check_ok, unwrap and fail_unexpected
// are in gild/checks.hpp now. For one release this header still brings them,
// with gild/error.hpp and gild/expected.hpp, which it included.

#include "gild/checks.hpp"    // IWYU pragma: export
#include "gild/error.hpp"     // IWYU pragma: export
#include "gild/expected.hpp"  // IWYU pragma: export
#include "gild/fail.hpp"      // IWYU pragma: export
