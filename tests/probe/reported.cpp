// Reported: a suite whose cases end in the ways the result files and the
// annotations show -- a fatal check, two non-fatal ones, a message that
// needs escaping, a skip at run time, names with template arguments -- for
// the tests of GILD_JUNIT_FILE, GILD_JSON_FILE, GILD_ANNOTATIONS and
// GILD_REPEAT. REPORTED_FLAKY_FILE names a file holding a count: the flaky
// case passes that many times, counting down, then fails once and removes
// the file, so that a repeated run fails in a round of the test's choosing.
//
// Laid out by hand: the tests find each failing line by the comment on it.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "gild/gild.hpp"

GILD_TEST(passes) {}

GILD_TEST(fails_once) {
  gild::check_eq(2 + 2, 5);  // at: fails_once
}

GILD_TEST(fails_twice) {
  gild::expect_eq(1, 2, "first");  // at: fails_twice first
  gild::expect(false, "second");   // at: fails_twice second
}

GILD_TEST(fails_with_marks) {
  gild::fail("100% sure: a, b\r\nthen: c");  // at: fails_with_marks
}

GILD_TEST(skips_at_run_time) { gild::skip("no device here"); }

GILD_GROUP("Typed<std::string>") {
  GILD_TEST(keeps_its_class) {}
}

GILD_GROUP("Grid<2, 3>") {
  GILD_TEST(fails_in_group) {
    gild::fail("at a corner");  // at: fails_in_group
  }
}

GILD_GROUP("Pair<int, Map<a::b, c>>") {
  GILD_TEST(nested) {}
}

// A typed case over std::string: its class is the case, its name the type.
GILD_TEST_T(reads_as, T, std::string, int) {}

GILD_TEST(flaky) {
  const char* counter = std::getenv("REPORTED_FLAKY_FILE");
  if (counter == nullptr) return;
  std::ifstream in(counter);
  std::uint64_t passes_left = 0;
  if (!(in >> passes_left)) return;  // no file (any more): passes
  in.close();
  if (passes_left == 0) {
    std::filesystem::remove(counter);
    gild::fail("no passes left");  // at: flaky
  }
  std::ofstream(counter) << passes_left - 1;
}

int main(int argc, char** argv) { return gild::run_main(argc, argv); }
