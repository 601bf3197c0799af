// A suite whose table leaves out a case; the arguments come from /proc.
#include "gild/gild.hpp"

namespace {

GILD_TEST(listed) {}

GILD_TEST(forgotten) {}

constexpr auto tests = gild::table(listed);

}  // namespace

int main() { return gild::run_main_from_cmdline({.table = tests}); }
