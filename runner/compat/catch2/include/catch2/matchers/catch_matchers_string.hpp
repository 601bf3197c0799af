#pragma once
// Catch2's <catch2/matchers/catch_matchers_string.hpp> under gild: see gild/compat/catch2.hpp.
#include "gild/compat/catch2.hpp"  // IWYU pragma: export
