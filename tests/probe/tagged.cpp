// Tagged: a suite whose cases carry tags -- from GILD_TEST's attribute, from
// their group, from a table's row -- for the tests of GILD_TAGS and of the
// json listing's tags. Every case passes.

#include "gild/gild.hpp"

GILD_TEST(plain) {}
GILD_TEST(fast_one, gild::tags("fast")) {}
GILD_TEST(slow_one, gild::tags("slow")) {}
GILD_TEST(fast_and_slow, gild::tags("fast", "Slow")) {}
GILD_GROUP("net", gild::tags("net")) {
  GILD_TEST(fast, gild::tags("fast")) {}
  GILD_TEST(quiet) {}
}
GILD_TEST(shared, "holds the \"db\"", gild::tags("db"), gild::resources("db"), gild::serial) {}

int main(int argc, char** argv) { return gild::run_main(argc, argv); }
