#pragma once
// doctest's <doctest/doctest.h> under gild: see gild/compat/doctest.hpp.
#include "gild/compat/doctest.hpp"  // IWYU pragma: export
