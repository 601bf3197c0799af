#include "gild/gild.hpp"

GILD_TEST(adds_up) { gild::check_eq(2 + 2, 4); }

constexpr auto tests = gild::table(adds_up);

int main(int argc, char** argv) { return gild::run_main(tests, argc, argv); }
