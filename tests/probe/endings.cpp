// Endings: a suite whose cases leave other than by returning -- by an
// exception of the standard library's or of their own, by a value that is
// no exception, by a failed check, or by gild::skip from the body, a
// fixture, a section or after a recorded failure -- so that the black-box
// tests can pin how every report format shows each way out.
//
// The fixture and the section print as they run and end, which shows with
// --no-capture that a skip unwinds through them.

#include <iostream>
#include <stdexcept>

#include "gild/gild.hpp"

namespace endings {

struct BadConfig : std::logic_error {
  using std::logic_error::logic_error;
};

struct Scratch {
  Scratch() { std::cout << "scratch set up\n"; }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  ~Scratch() { std::cout << "scratch torn down\n"; }
};

struct Guard {
  Guard() = default;
  Guard(const Guard&) = delete;
  Guard& operator=(const Guard&) = delete;
  ~Guard() { std::cout << "guard released\n"; }
};

}  // namespace endings

GILD_TEST(fails_a_check) { gild::fail("the check's own text"); }

GILD_TEST(passes) {}

GILD_TEST(skips) {
  std::cout << "before the skip\n";
  const endings::Guard guard;
  gild::skip("no network here");
}

GILD_TEST(skips_after_a_failure) {
  gild::expect(false, "recorded before the skip");
  gild::skip("too late to skip");
}

GILD_TEST_F(endings::Scratch, skips_in_a_fixture) { gild::skip("the scratch disk is read-only"); }

GILD_TEST(skips_in_a_section) {
  GILD_SECTION("first") { std::cout << "first section\n"; }
  GILD_SECTION("second") { gild::skip("the second section cannot run"); }
}

GILD_TEST(throws_a_derived_exception) { throw endings::BadConfig("no key \"port\"\nin settings.ini"); }

GILD_TEST(throws_a_runtime_error) { throw std::runtime_error("disk full"); }

GILD_TEST(throws_an_int) { throw 42; }

int main(int argc, char** argv) { return gild::run_main(argc, argv); }
