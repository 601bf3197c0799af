// Cases that fail in the ways a suite author meets: several recorded
// failures, sections, context lines, a fixture's set-up and tear-down,
// failures from the case's own threads and after the case ended.
// tests/authoring/test_authoring.py reads their failure texts; the positions
// of the checks below are part of those texts.

#include <atomic>
#include <functional>
#include <iostream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "gild/test.hpp"

namespace {

GILD_TEST(records_every_failure) {
  gild::expect_eq(1, 2);
  gild::expect(false, "the second failure");
  gild::check_eq(3, 4, "the third ends the case");
  gild::expect(false, "never reached");
}

GILD_TEST(records_one_failure) { gild::expect_lt(5, 3, "retries"); }

// A kind of each non-fatal check in a section and a context, then the fatal
// twin of the first: every failure carries their lines, the same for both.
GILD_TEST(records_each_kind) {
  const gild::Context context("while checking each kind");
  GILD_SECTION("kinds") {
    gild::expect_le(3, 2);
    gild::expect_near(1.0, 2.0, 0.5, "close");
    gild::expect_throws<std::out_of_range>([] {});
    gild::expect_nothrow([] { throw 7; });
    gild::expect_ends_with("file.txt", ".cpp");
    gild::expect_lines_eq("a\n", "b\n");
    gild::check_le(3, 2);
    gild::expect(false, "never reached");
  }
}

GILD_TEST(runs_each_section) {
  std::cout << "run\n";
  GILD_SECTION("passes") { std::cout << "  passes\n"; }
  GILD_SECTION("fails") {
    std::cout << "  fails\n";
    GILD_SECTION("inner throws") {
      std::cout << "    inner throws\n";
      throw std::runtime_error("inner threw");
    }
    GILD_SECTION("inner checks") {
      std::cout << "    inner checks\n";
      gild::check_eq(std::string("a"), "b");
    }
  }
  GILD_SECTION("records") {
    std::cout << "  records\n";
    gild::expect(false);
  }
}

GILD_TEST(adds_context_lines) {
  const gild::Context file("while parsing \"a.txt\"");
  const int retries = 3;
  GILD_CAPTURE(retries);
  gild::check_eq(retries, 4);
}

GILD_TEST(adds_context_to_exceptions) {
  const gild::Context file("while loading the settings");
  throw std::runtime_error("no such key");
}

struct RefusingFixture {
  RefusingFixture() { gild::check(false, "no scratch directory"); }
};

GILD_TEST_F(RefusingFixture, never_runs) { std::cout << "the body ran\n"; }

struct LeakingFixture {
  LeakingFixture() = default;
  LeakingFixture(const LeakingFixture&) = delete;
  LeakingFixture& operator=(const LeakingFixture&) = delete;
  ~LeakingFixture() { gild::expect_eq(open_files, 0, "files left open"); }
  int open_files = 0;
};

GILD_TEST_F(LeakingFixture, leaves_a_file_open) { open_files = 1; }

GILD_TEST(records_from_eight_threads) {
  std::vector<std::thread> threads;
  threads.reserve(8);
  for (int i = 0; i < 8; ++i) {
    threads.emplace_back(gild::in_this_case([i] { gild::expect_eq(i, -1, "worker"); }));
  }
  for (std::thread& thread : threads) thread.join();
}

GILD_TEST(fails_on_a_lent_thread) {
  std::thread worker(gild::in_this_case([] { gild::check(false, "checked on the worker"); }));
  worker.join();
}

// Runs in late_b, after late_a has ended.
std::function<void()> g_lent_to_later;

GILD_TEST(late_a) {
  g_lent_to_later = gild::in_this_case([] { gild::expect(false, "recorded too late"); });
}

GILD_TEST(late_b) {
  if (g_lent_to_later) g_lent_to_later();
}

GILD_TEST(fails_on_a_thread_it_starts) {
  std::thread worker([] { gild::expect(false, "on a thread the case started"); });
  worker.join();
}

GILD_GROUP("grouped") {
  GILD_TEST(fails_in_a_group, "fails in a group") { gild::expect_ne(1, 1); }
}

}  // namespace

int main(int argc, char** argv) { return gild::run_main(argc, argv); }
