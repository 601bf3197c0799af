// A Catch2 v3 suite's own main, as Catch2's documentation writes it: it
// prints a banner first, then hands the command line over.
#include <catch2/catch_session.hpp>

#include <cstdio>

int main(int argc, char* argv[]) {
  std::puts("inventory checks, v3 layout");
  const int result = Catch::Session().run(argc, argv);
  return result;
}
