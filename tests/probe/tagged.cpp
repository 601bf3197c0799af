// Tagged: a suite whose cases carry tags and display names -- tags from
// GILD_TEST's attribute and from their group, display texts of fixture and
// typed cases -- for the tests of GILD_TAGS, of the json listing's marks and
// of the names every macro gives. Every case passes.

#include <map>
#include <type_traits>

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

struct Fixture {
  int value = 1;
};
GILD_TEST_F(Fixture, starts_at_one, "a fixture starts at one", gild::tags("fixture")) {
  gild::check_eq(value, 1);
}
using Widths = gild::Types<short, long>;
GILD_TEST_T(wide, T, Widths) { gild::check(sizeof(T) >= 2); }
GILD_TEST_T((holds, "holds a value", gild::tags("typed")), T, int, (std::map<int, long>)) {
  gild::check(std::is_default_constructible_v<T>);
}

int main(int argc, char** argv) { return gild::run_main(argc, argv); }
