// The second case named same_name (duplicate_a.cpp has the first).
#include "gild/test.hpp"

namespace {

GILD_TEST(same_name) {}

}  // namespace
