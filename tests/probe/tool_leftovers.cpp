// Tool leftovers: a suite whose cases start tools through the support tier
// that leave processes running behind them, so that the black-box tests can
// show what a case is told about them.

#include "gild/gild.hpp"
#include "gild/support/process.hpp"

namespace {

GILD_TEST(passes) {}

constexpr auto tool_leftovers_table = gild::table(passes);

}  // namespace

int main(int argc, char** argv) { return gild::run_main(tool_leftovers_table, argc, argv); }
