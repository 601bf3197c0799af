// The public entry points: the two run_main overloads, and the forms they
// replace, which forward for one release and behave as they did.
#include <gtest/gtest.h>
#include <stdio.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "gild/gild.hpp"

namespace {

void passes() {}

gild::TestEntry row(std::string_view name) {
  gild::TestEntry entry;
  entry.name = name;
  entry.run = gild::test<passes>();
  return entry;
}

const std::vector<gild::TestEntry> table = {row("a"), row("b")};

struct Ran {
  int status = -1;
  std::string out;
};

// What `call` prints on standard output, and the status it returns.
Ran capture_stdout(const std::function<int()>& call) {
  std::fflush(stdout);
  std::FILE* file = std::tmpfile();
  EXPECT_NE(file, nullptr);
  const int saved = ::dup(STDOUT_FILENO);
  ::dup2(::fileno(file), STDOUT_FILENO);
  Ran ran;
  ran.status = call();
  std::fflush(stdout);
  ::dup2(saved, STDOUT_FILENO);
  ::close(saved);
  std::rewind(file);
  char buffer[4096];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;) ran.out.append(buffer, got);
  std::fclose(file);
  return ran;
}

constexpr std::string_view listed_b = "b: test\n\n1 test, 0 benchmarks\n";

TEST(RunMain, TheTableComesWithTheOptions) {
  const char* const argv[] = {"prog", "--list", "b", nullptr};
  const Ran ran = capture_stdout([&] { return gild::run_main(3, argv, {.table = table}); });
  EXPECT_EQ(ran.status, 0);
  EXPECT_EQ(ran.out, listed_b);

  // A table given empty is empty; none is every registered case, and this
  // executable registers none.
  const char* const list[] = {"prog", "--list", nullptr};
  EXPECT_EQ(capture_stdout([&] {
              return gild::run_main(2, list, {.table = std::span<const gild::TestEntry>()});
            }).out,
            "0 tests, 0 benchmarks\n");
  EXPECT_EQ(capture_stdout([&] { return gild::run_main(2, list); }).out, "0 tests, 0 benchmarks\n");
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
TEST(RunMain, TheReplacedFormsBehaveAsTheyDid) {
  const char* const argv[] = {"prog", "--list", "b", nullptr};
  const std::vector<std::string> args = {"prog", "--list", "b"};
  const struct {
    const char* form;
    std::function<int()> call;
  } rows[] = {
      {"(entries, argc, argv)", [&] { return gild::run_main(table, 3, argv); }},
      {"(entries, args)", [&] { return gild::run_main(table, args); }},
      {"(entries, argc, argv, options)", [&] { return gild::run_main(table, 3, argv, gild::RunOptions{}); }},
  };
  for (const auto& form : rows) {
    SCOPED_TRACE(form.form);
    const Ran ran = capture_stdout(form.call);
    EXPECT_EQ(ran.status, 0);
    EXPECT_EQ(ran.out, listed_b);
  }
}
#pragma GCC diagnostic pop

}  // namespace
