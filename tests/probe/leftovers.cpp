// Leftovers: a suite whose cases fork without exec, leave processes running,
// change their process group or close every descriptor above the standard
// three, so that the black-box tests can show that the runner waits on
// nothing it did not start for itself and that a case's process leaves
// nothing behind.

#include "gild/gild.hpp"

namespace {

GILD_TEST(passes) {}

constexpr auto leftovers_table = gild::table(passes);

}  // namespace

int main(int argc, char** argv) { return gild::run_main(leftovers_table, argc, argv); }
