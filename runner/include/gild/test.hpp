#pragma once
// What a file of cases includes: the macros that define and register cases
// (test_macros.hpp, param_cases.hpp), sections, scoped context, and every
// check, fatal and non-fatal. It leaves out the runner's own interface and
// the heavier standard headers, so that a file of cases compiles quickly.
//
//   #include "gild/test.hpp"
//
//   GILD_TEST(adds) { gild::check_eq(1 + 1, 2); }
//
//   int main(int argc, char** argv) { return gild::run_main(argc, argv); }
//
// gild/gild.hpp adds tables, clean-ups and the rest of the runner's
// interface.

#include "gild/approx.hpp"
#include "gild/bench.hpp"
#include "gild/case.hpp"
#include "gild/checks.hpp"
#include "gild/context.hpp"
#include "gild/debug_text.hpp"
#include "gild/entry.hpp"
#include "gild/expression.hpp"
#include "gild/fail.hpp"
#include "gild/float_checks.hpp"
#include "gild/in_this_case.hpp"
#include "gild/param_cases.hpp"
#include "gild/registration.hpp"
#include "gild/sections.hpp"
#include "gild/skip.hpp"
#include "gild/source_location.hpp"
#include "gild/test_macros.hpp"
