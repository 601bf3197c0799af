// A suite that compiles as it stands; each BREAK_... macro puts one mistake
// into it, which must stop the compiler with gild's message for it.

#include <exception>
#include <stdexcept>

#include "gild/gild.hpp"

namespace {

struct Opaque {
  int value;
  bool operator==(const Opaque&) const = default;
};

GILD_TEST(compares) {
#if defined(BREAK_UNPRINTABLE)
  gild::check_eq(Opaque{1}, Opaque{2});
#else
  gild::check_eq(Opaque{1}.value, Opaque{1}.value);
#endif
}

GILD_TEST(throws) {
#if defined(BREAK_THROWS_TEXT)
  gild::check_throws<int>([] { throw 1; }, "one");
#else
  gild::check_throws<std::runtime_error>([] { throw std::runtime_error("one"); }, "one");
#endif
}

#if defined(BREAK_DUPLICATE)
constexpr auto tests = gild::table(compares, throws, compares.ignored());
#else
constexpr auto tests = gild::table(compares, throws);
#endif

}  // namespace

int main(int argc, char** argv) { return gild::run_main(tests, argc, argv); }
