// Suites for the discovery tests, one per FIXTURE_VARIANT:
//   FIXTURE_BEFORE, FIXTURE_AFTER  the same awkward names, and a case that the
//                                  second calls new_name where the first says
//                                  old_name (a case renamed since discovery);
//   FIXTURE_LINE_FEED              a name that holds a line feed;
//   FIXTURE_DISGUISED_LINE_FEED    one whose lines look like two whole cases;
//   FIXTURE_BANNER                 a main that prints a banner (one line of
//                                  which looks like a case) before it hands
//                                  over, and cases with serial and resource marks
//                                  and awkward positions.
// Every case passes, so a test fails only when the runner runs no case.

#include <cstdint>
#include <iostream>
#include <string_view>

#include "gild/gild.hpp"

namespace {

void passes() {}

constexpr gild::TestEntry row(std::string_view name, std::string_view path = "tests/discovery/fixture.cpp",
                              std::uint64_t line = 1) {
  return {.name = name,
          .source_path = path,
          .start_line = line,
          .start_col = 1,
          .end_line = 1,
          .end_col = 1 + name.size(),
          .run = gild::test<passes>()};
}

#if defined(FIXTURE_BEFORE) || defined(FIXTURE_AFTER)
// Laid out by hand: the escapes of a name end where its literal is split.
// clang-format off
constexpr auto cases = gild::table(
    row("kept"),
#if defined(FIXTURE_BEFORE)
    row("old_name"),
#else
    row("new_name"),
#endif
    row("semi;colon"), row("[bracketed]"), row("open[only"), row("close]only"), row("back\\slash"),
    row("trailing backslash\\"), row("\"quoted\""), row("key: value"), row("tab\there"),
    row("-starts-with-dash"), row("--exact"), row("bracket]=]inside"), row("bracket]==]inside"),
    row("ends]="), row("${NOT_A_VARIABLE}"), row("@AT@"), row("# not a comment"), row(" spaces around "),
    row("\xC3\xBCn\xC3\xAF"
        "c\xC3\xB6"
        "de"),
    row("dollar$<angle>"), row("<gild-0>\\<gild-2>[<gild-1>;]"));
// clang-format on
#elif defined(FIXTURE_LINE_FEED)
constexpr auto cases = gild::table(row("fine"), row("line\nfeed"));
#elif defined(FIXTURE_DISGUISED_LINE_FEED)
constexpr auto cases = gild::table(row("first: test\nsecond"));
#elif defined(FIXTURE_BANNER)
constexpr std::string_view one_lock[] = {"db"};
constexpr std::string_view two_locks[] = {"db", "port 8080"};
// The positions: an absolute path, and one whose bytes the json listing
// escapes and discovery's placeholders stand for, between two of the default.
constexpr auto cases = gild::table(
    row("plain"), gild::Case{row("alone", "/elsewhere/alone.cpp", 12)}.serial(),
    gild::Case{row("holds db", "odd dir/semi;colon [x] back\\slash \"quoted\" ]=].cpp", 7)}.holding(one_lock),
    gild::Case{row("holds both; alone")}.holding(two_locks).serial());
#define FIXTURE_PRINTS_BANNER
#else
#error "FIXTURE_VARIANT names no fixture"
#endif

}  // namespace

int main(int argc, char** argv) {
#if defined(FIXTURE_PRINTS_BANNER)
  std::cout << "banner: test\nthe fixture suite, version 1\n" << std::flush;
#endif
  return gild::run_main(argc, argv, {.table = cases});
}
