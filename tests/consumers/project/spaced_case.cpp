// A case written `GILD_TEST( spaced )`: its columns cannot be known, so the
// consumer's build must stop at the link step, whichever way it has gild.
#include "gild/gild.hpp"
// clang-format off
GILD_TEST( spaced ) {}
// clang-format on
