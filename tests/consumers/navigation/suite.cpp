/*
 * Defines four small cases and lists them in one constexpr table, which main hands to the runner.
 * The name parses_words is also the beginning of parses_words_too.
 */
#include <string>

#include "gild/gild.hpp"

GILD_TEST(parses_numbers) { gild::check_eq(1 + 1, 2); }

GILD_TEST(parses_words) {
  // Fails, so that its JUnit file holds a failure.
  gild::check_eq(std::string("one"), std::string("two"));
}

GILD_TEST(parses_words_too) { gild::check_eq(2, 2); }

GILD_TEST(talks_to_the_network) { gild::check_eq(3, 3); }

constexpr auto tests = gild::table(parses_numbers, parses_words, parses_words_too, talks_to_the_network);

int main(int argc, char** argv) { return gild::run_main(argc, argv, {.table = tests}); }
