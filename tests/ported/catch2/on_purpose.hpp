#pragma once
// The cases named "on purpose: ..." fail only when PORTED_FAILURES is set,
// so that a run of the suite passes and a run with the variable shows how
// each kind of failure is reported, under either framework.

#include <cstdlib>

inline bool on_purpose() { return std::getenv("PORTED_FAILURES") != nullptr; }
