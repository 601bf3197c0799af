// A suite whose table leaves out one of its cases.
#include "gild/gild.hpp"

namespace {

GILD_TEST(listed) {}

GILD_TEST(forgotten) {}

constexpr auto tests = gild::table(listed);

}  // namespace

int main(int argc, char** argv) { return gild::run_main(tests, argc, argv); }
