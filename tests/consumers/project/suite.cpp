#include "gild/gild.hpp"
#include "gild/support/process.hpp"
GILD_TEST(adds_up) {
  gild::check_eq(2 + 2, 4);
  // The support tier links from every way of consuming gild: a shell adds up too.
  const gild::support::Command shell{
      .program = "/bin/sh", .search_path = false, .args = {"-c", "echo $((2 + 2))"}, .env = {}};
  const gild::support::ToolOutput output = gild::support::run_captured(shell, "cannot start /bin/sh");
  gild::check_eq(std::string(output.stdout_bytes.begin(), output.stdout_bytes.end()), std::string("4\n"));
  gild::check_eq(output.exit_code, 0);
}

constexpr auto tests = gild::table(adds_up);

int main(int argc, char** argv) { return gild::run_main(argc, argv, {.table = tests}); }
