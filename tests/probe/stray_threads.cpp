// Stray threads: a suite whose cases fail checks on threads they start
// themselves (plain std::thread, without gild::in_this_case), and fail very
// many times, so that the black-box tests can show that such failures are
// the case's and never pass a run.

#include "gild/gild.hpp"

namespace {

GILD_TEST(passes) {}

constexpr auto stray_threads_table = gild::table(passes);

}  // namespace

int main(int argc, char** argv) { return gild::run_main(stray_threads_table, argc, argv); }
