#pragma once
// gild's stand-in for gMock's header holds only the matchers that
// EXPECT_THAT takes in gild/compat/gtest.hpp (Eq, HasSubstr, StartsWith,
// EndsWith, ElementsAre, UnorderedElementsAre, IsEmpty, Not): there is no
// mocking, and no other matcher.

#include "gild/compat/gtest.hpp"  // IWYU pragma: export
