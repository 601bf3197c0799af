/*
 * Feeds scripted test events to the terse reporter and compares the exact text it produces. A
 * Script acts on a Session, whose reporter writes through a memory sink into `out`, and
 * terse_output returns that text after checking that no error was recorded. The expected layout is
 * one character per result, with a count after 87 characters or before a failure's own line, then
 * the lists and the summary. The last test replays one script against a sink that fails after a
 * growing number of writes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console_events.hpp"

namespace {

using namespace console_events;
using gild::ConsoleSink;

// The width pads the names on benchmark lines; rows that run ordinary cases leave it at 0.
struct Config {
  bool multithreaded = false;
  bool colored = false;  // colour asked for, on the xterm-256color description
  std::size_t name_width = 0;
};

// Runs the script on a new session and returns all text written. The colour check is an EXPECT
// because gtest's ASSERT macros return without a value and cannot be used in a function that
// returns one.
std::string terse_output(const Config& config, const Script& script) {
  Session session;
  std::optional<gild::TerminalColors> colors;
  if (config.colored) {
    colors = gild::load_terminal_colors("xterm-256color");
    EXPECT_TRUE(colors.has_value()) << "the xterm-256color description is missing";
  }
  // The sink writes into this session's own `out`, so the reporter has to exist before the script
  // sends its first event.
  session.reporter = gild::make_terse_reporter(ConsoleSink::memory(session.out, colors), config.colored,
                                               config.name_width, config.multithreaded);
  script(session);
  EXPECT_FALSE(session.error) << session.error.message();
  return session.out;
}

std::string repeated(std::size_t count, std::string_view text) {
  std::string result;
  for (std::size_t i = 0; i < count; ++i) result += text;
  return result;
}

// The leading line feed ends a line of characters that is still open, or leaves a blank line when
// the previous one was already closed. The time and the measured and filtered counts are fixed, so
// this suits only runs that finish with those values.
std::string summary(std::string_view word, std::size_t passed, std::size_t failed, std::size_t ignored) {
  return "\ntest result: " + std::string(word) + ". " + std::to_string(passed) + " passed; " +
         std::to_string(failed) + " failed; " + std::to_string(ignored) +
         " ignored; 0 measured; 0 filtered out; finished in 1.23s\n\n";
}

// All cases share one name, since a passing case shows just a dot while the run goes on.
void passes(Session& s, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) s.ran(test_case("p"), TestOutcome::passed());
}

// `what` labels a failed comparison. The scripts capture by reference, so they may only run while
// the cases of the enclosing test exist.
struct RunCase {
  const char* what;
  Config config;
  Script script;
  std::string expected;
};

TEST(TerseReporter, WholeRuns) {
  const CaseEntry deliver = test_case("golden_deliver");
  const CaseEntry setup = test_case("golden_setup");
  const std::vector<RunCase> cases = {
      {"a failure mid-line first closes the line with the count",
       {},
       [&](Session& s) {
         // Three dots are open when the failure arrives, so the line is closed with " 3/9", the
         // results before it. The failure gets its own line and the next character starts a new
         // one.
         s.run_started(9);
         passes(s, 3);
         s.ran(deliver, TestOutcome::failed(), "boom\n");
         s.ran(test_case("i"), TestOutcome::ignored());
         passes(s, 4);
         s.run_finished();
       },
       "\nrunning 9 tests\n... 3/9\ngolden_deliver --- FAILED\ni...."
       "\nfailures:\n\n---- golden_deliver stdout ----\nboom\n\n\nfailures:\n    golden_deliver\n" +
           summary("FAILED", 7, 1, 1)},
      {"a failure at the start of a line writes no count",
       {},
       [&](Session& s) {
         // No character is on the line, so no count is written. The first failure has no output
         // and appears just in the list of names; the second gets a block, in which its message
         // follows the output as a note.
         s.run_started(2);
         s.ran(deliver, TestOutcome::failed());
         s.ran(setup, TestOutcome::failed_with_message("did not fail"), "said\n");
         s.run_finished();
       },
       "\nrunning 2 tests\ngolden_deliver --- FAILED\ngolden_setup --- FAILED\n"
       "\nfailures:\n\n---- golden_setup stdout ----\nsaid\nnote: did not fail\n"
       "\nfailures:\n    golden_deliver\n    golden_setup\n" +
           summary("FAILED", 0, 2, 0)},
      {"87 characters fill a line",
       {},
       [&](Session& s) {
         // The 87th dot closes the line with its count at once, and the 88th opens the next line.
         s.run_started(200);
         passes(s, 88);
         s.run_finished();
       },
       "\nrunning 200 tests\n" + repeated(87, ".") + " 87/200\n." + summary("ok", 88, 0, 0)},
      {"the count at the end of a line includes failures",
       {},
       [&](Session& s) {
         // Line length and count are separate numbers: the line is full after 87 dots, but with
         // the earlier failure 88 results are done. The final failure then finds an empty line and
         // adds no count.
         s.run_started(200);
         s.ran(deliver, TestOutcome::failed());
         passes(s, 87);
         s.ran(setup, TestOutcome::failed());
         s.run_finished();
       },
       "\nrunning 200 tests\ngolden_deliver --- FAILED\n" + repeated(87, ".") +
           " 88/200\ngolden_setup --- FAILED\n\nfailures:\n\nfailures:\n    golden_deliver\n    "
           "golden_setup\n" +
           summary("FAILED", 87, 2, 0)},
      {"two full lines",
       {},
       [&](Session& s) {
         // 174 is twice 87, so the last result also closes its line, and the summary follows after
         // a blank line.
         s.run_started(174);
         passes(s, 174);
         s.run_finished();
       },
       "\nrunning 174 tests\n" + repeated(87, ".") + " 87/174\n" + repeated(87, ".") + " 174/174\n" +
           summary("ok", 174, 0, 0)},
      {"time-limit failures count but are not listed",
       {},
       [&](Session& s) {
         // The summary counts one failure, but neither the name nor the output "slow" is listed;
         // the two headings are written all the same.
         s.run_started(2);
         s.ran(setup, TestOutcome::passed());
         s.ran(deliver, TestOutcome::time_limit_exceeded(), "slow\n");
         s.run_finished();
       },
       "\nrunning 2 tests\n. 1/2\ngolden_deliver --- FAILED\n\nfailures:\n\nfailures:\n" +
           summary("FAILED", 1, 1, 0)},
      {"show_output lists the successes",
       {true, false, 0},
       [&](Session& s) {
         // golden_setup finishes first but is listed second: the names are sorted. Only the case
         // that produced output gets a block.
         s.tally.show_output = true;
         s.run_started(2);
         s.finished(setup, TestOutcome::passed(), "hello\n");
         s.finished(deliver, TestOutcome::passed());
         s.run_finished();
       },
       "\nrunning 2 tests\n..\nsuccesses:\n\n---- golden_setup stdout ----\nhello\n\n"
       "\nsuccesses:\n    golden_deliver\n    golden_setup\n" +
           summary("ok", 2, 0, 0)},
      {"show_output: successes, then failures without the time-limit ones",
       {},
       [&](Session& s) {
         // golden_quiet finishes last yet leads the names of the successes, again by sorting.
         // golden_slow is in the count of two failures but in no list. Its line has no count
         // before it, as the failure just ahead left the line empty.
         s.tally.show_output = true;
         s.run_started(4);
         s.ran(setup, TestOutcome::passed(), "hello\n");
         s.ran(deliver, TestOutcome::failed(), "bad\n");
         s.ran(test_case("golden_slow"), TestOutcome::time_limit_exceeded(), "slow\n");
         s.ran(test_case("golden_quiet"), TestOutcome::passed());
         s.run_finished();
       },
       "\nrunning 4 tests\n. 1/4\ngolden_deliver --- FAILED\ngolden_slow --- FAILED\n."
       "\nsuccesses:\n\n---- golden_setup stdout ----\nhello\n\n"
       "\nsuccesses:\n    golden_quiet\n    golden_setup\n"
       "\nfailures:\n\n---- golden_deliver stdout ----\nbad\n\n"
       "\nfailures:\n    golden_deliver\n" +
           summary("FAILED", 2, 2, 0)},
      {"one selected case, ignored with a message",
       {},
       [&](Session& s) {
         // The extra line after the summary needs a run of exactly one case that is ignored with a
         // message. The next two rows each drop one of these conditions and expect no such line.
         s.run_started(1);
         s.ran(ignored_case("golden_setup", "needs a network"), TestOutcome::ignored());
         s.run_finished();
       },
       "\nrunning 1 test\ni" + summary("ok", 0, 0, 1) +
           "test: golden_setup, ignore_message: needs a network\n\n"},
      {"one selected case, ignored without a message",
       {},
       [&](Session& s) {
         s.run_started(1);
         s.ran(ignored_case("golden_setup"), TestOutcome::ignored());
         s.run_finished();
       },
       "\nrunning 1 test\ni" + summary("ok", 0, 0, 1)},
      {"two selected cases, one ignored with a message",
       {},
       [&](Session& s) {
         s.run_started(2);
         s.ran(ignored_case("golden_setup", "needs a network"), TestOutcome::ignored());
         s.ran(deliver, TestOutcome::passed());
         s.run_finished();
       },
       "\nrunning 2 tests\ni." + summary("ok", 1, 0, 1)},
      {"timeouts and the shuffle seed",
       {true, false, 0},
       [&](Session& s) {
         // The second argument is the shuffle seed, shown on the opening line. The timeout notice
         // takes a full line but is not a result, so the dot still follows when the case finishes.
         s.run_started(1, 42);
         s.started(setup);
         s.timeout(setup);
         s.finished(setup, TestOutcome::passed());
         s.run_finished();
       },
       "\nrunning 1 test (shuffle seed: 42)\ntest golden_setup has been running for over 60 seconds\n." +
           summary("ok", 1, 0, 0)},
      {"colour marks the characters, the failure word and the summary word",
       {false, true, 0},
       [&](Session& s) {
         // The count " 2/3" includes the ignored case and stays uncoloured, as do the names and
         // the numbers of the summary.
         s.run_started(3);
         s.ran(setup, TestOutcome::passed());
         s.ran(test_case("i"), TestOutcome::ignored());
         s.ran(deliver, TestOutcome::failed());
         s.run_finished();
       },
       "\nrunning 3 tests\n" + in(green, ".") + in(yellow, "i") + " 2/3\ngolden_deliver --- " +
           in(red, "FAILED") +
           "\n\nfailures:\n\nfailures:\n    golden_deliver\n\ntest result: " + in(red, "FAILED") +
           ". 1 passed; 1 failed; 1 ignored; 0 measured; 0 filtered out; finished in 1.23s\n\n"},
  };
  for (const RunCase& c : cases) EXPECT_EQ(terse_output(c.config, c.script), c.expected) << c.what;
}

// Benchmarks get a line of their own and leave the counters alone.
TEST(TerseReporter, Benchmarks) {
  const CaseEntry bench = bench_case("b_parse");
  // The spread on the line is the difference of the two middle values, 1500 - 1000 = 500.00, and
  // the first value is printed with a thousands separator.
  const gild::BenchSamples measured = samples(1234.5, 1000, 1500, 12);
  // The seven letters of b_parse are padded to the width of 10 and followed by one more space,
  // hence four spaces before the dots.
  const std::string line = "test b_parse    ... bench:       1,234.50 ns/iter (+/- 500.00) = 12 MB/s\n";
  for (const bool multithreaded : {false, true}) {
    // The benchmark text follows the dot of `a` directly. When `c` fails the count is " 1/3", not
    // 2/3, because only `a` was counted. Without run_finished there are no lists and no summary.
    EXPECT_EQ(terse_output({multithreaded, false, 10},
                           [&](Session& s) {
                             s.run_started(3);
                             s.ran(test_case("a"), TestOutcome::passed());
                             s.ran(bench, TestOutcome::benchmarked(measured));
                             s.ran(test_case("c"), TestOutcome::failed());
                           }),
              "\nrunning 3 tests\n." + line + " 1/3\nc --- FAILED\n")
        << multithreaded;
  }
  EXPECT_EQ(
      terse_output({false, true, 10}, [&](Session& s) { s.ran(bench, TestOutcome::benchmarked(measured)); }),
      "test b_parse    ... " + in(cyan, "bench") + ":       1,234.50 ns/iter (+/- 500.00) = 12 MB/s\n");
}

// With one thread a benchmark's name is written at its start, before the result is known; with
// several it is held back until the result. The expected 20 spaces are 19 that pad "b" to the
// width and one separator.
TEST(TerseReporter, TestCasesAreNamedOnlyWhenTheyFail) {
  for (const bool multithreaded : {false, true}) {
    Session s;
    s.reporter = gild::make_terse_reporter(ConsoleSink::memory(s.out), false, 20, multithreaded);
    s.started(test_case("golden_setup"));
    EXPECT_EQ(s.out, "") << multithreaded;
    s.started(bench_case("b"));
    EXPECT_EQ(s.out, multithreaded ? "" : "test b" + std::string(20, ' ') + "... ") << multithreaded;
  }
}

// Every call returns an error code, and a false one means success. The closing call is given the
// totals but adds nothing to the output.
TEST(TerseReporter, ListingHasNoCountLine) {
  std::string out;
  const std::unique_ptr<gild::Reporter> reporter =
      gild::make_terse_reporter(ConsoleSink::memory(out), false, 0, false);
  EXPECT_FALSE(reporter->listing_started());
  EXPECT_FALSE(reporter->test_listed(test_case("golden_a"), "test"));
  EXPECT_FALSE(reporter->test_listed(bench_case("b"), "benchmark"));
  EXPECT_FALSE(reporter->listing_finished(gild::ListingTally{1, 1, 0}));
  EXPECT_EQ(out, "golden_a: test\nb: benchmark\n");
}

// Repeats one run with 0, 1, 2 and more successful writes before the sink fails, until a run gets
// through. Each write of the reporter is thus the failing one once.
TEST(TerseReporter, WriteErrorsAreReturned) {
  const Script script = [](Session& s) {
    // The script is built to reach many kinds of writes: 88 passes go past the line break at 87,
    // the failure closes an open line, and show_output adds the list of successes.
    s.tally.show_output = true;
    s.run_started(90);
    passes(s, 88);
    s.ran(test_case("f"), TestOutcome::failed(), "x");
    s.ran(ignored_case("i", "why"), TestOutcome::ignored());
    s.run_finished();
  };
  // The undisturbed run comes first, as its text is the reference for the interrupted ones.
  Session whole;
  whole.reporter = gild::make_terse_reporter(ConsoleSink::memory(whole.out), false, 0, false);
  script(whole);
  ASSERT_FALSE(whole.error);

  std::size_t previous_length = 0;
  std::size_t ok_writes = 0;
  for (;; ++ok_writes) {
    Session s;
    s.reporter = gild::make_terse_reporter(
        ConsoleSink::failing(s.out, ok_writes, std::make_error_code(std::errc::broken_pipe)), false, 0,
        false);
    script(s);
    // The first run without an error ends the loop, and ok_writes is then enough for the complete
    // output.
    if (!s.error) break;
    EXPECT_EQ(s.error, std::errc::broken_pipe) << ok_writes;
    // A run that was cut short must report no verdict, neither passed nor failed.
    EXPECT_FALSE(s.passed.has_value()) << ok_writes;
    // What was written before the failure has to be an exact beginning of the full text, so
    // nothing is skipped or reordered.
    EXPECT_EQ(whole.out.compare(0, s.out.size(), s.out), 0) << ok_writes;
    if (ok_writes > 0) {
      // One more permitted write must give longer output, which rules out empty writes and writing
      // on after an error. With 0 there is no earlier run to compare with.
      EXPECT_GT(s.out.size(), previous_length) << ok_writes;
    }
    previous_length = s.out.size();
    // Bounds the loop in case the error keeps being returned however many writes succeed.
    ASSERT_LT(ok_writes, 200u) << "the run never completed";
  }
  // Each of the 90 results is written on its own and the opening line and lists add more; a
  // reporter that saved up its text would need far fewer writes.
  EXPECT_GT(ok_writes, 90u);
}

}  // namespace
