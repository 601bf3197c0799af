// The cases that fail on purpose, in either build, when PORTED_GTEST_FAIL is
// set: they then expect what the code does not give, so that a run of each
// build has failures to compare case by case.
#pragma once

#include <cstdlib>

inline bool failures_on_purpose() { return std::getenv("PORTED_GTEST_FAIL") != nullptr; }
