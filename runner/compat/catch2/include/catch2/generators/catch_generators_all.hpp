#pragma once
// Catch2's <catch2/generators/catch_generators_all.hpp> under gild: see gild/compat/catch2.hpp.
#include "gild/compat/catch2.hpp"  // IWYU pragma: export
