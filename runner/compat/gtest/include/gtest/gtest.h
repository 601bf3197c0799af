#pragma once
// gild's stand-in for GoogleTest's header: a suite that finds this one first
// on its include path (the gild::gtest target puts it there) runs under
// gild. What maps and what does not: gild/compat/gtest.hpp.

#include "gild/compat/gtest.hpp"  // IWYU pragma: export
