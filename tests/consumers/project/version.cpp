// gild/version.hpp comes with gild in each way of taking it, and names the
// version that the package (or gild's own project()) says it is.
#include "gild/version.hpp"

static_assert(gild::version == GILD_PACKAGE_VERSION);
