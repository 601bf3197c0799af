#pragma once
// The checks of texts are in gild/checks.hpp now; for one release this
// header still brings them.

#include "gild/checks.hpp"  // IWYU pragma: export
