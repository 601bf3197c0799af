// The suite's main comes from the framework.
#define CATCH_CONFIG_MAIN
#include <catch2/catch.hpp>
