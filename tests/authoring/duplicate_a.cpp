// Two files that register a case of one name: duplicate_b.cpp has the other.
#include "gild/test.hpp"

namespace {

GILD_TEST(same_name) {}

}  // namespace

int main(int argc, char** argv) { return gild::run_main(argc, argv); }
