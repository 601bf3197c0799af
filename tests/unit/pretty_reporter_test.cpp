/*
 * Pins down, byte for byte, the console text written by the reporter that
 * gild::make_pretty_reporter returns. A test gives a Session a reporter whose sink writes into the
 * session's own out string, plays a sequence of events on the session, then compares the collected
 * text with a literal. pretty_output is the shared route for this: a Config picks the reporter's
 * settings, a Script supplies the events, and the text comes back. The tests that look at the text
 * between events, at the final verdict, at listings or at write errors build the reporter
 * themselves. Most tests are tables whose rows carry a label that is printed when a comparison
 * fails.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console_events.hpp"

namespace {

using namespace console_events;
using gild::ConsoleSink;
using gild::TimeLimits;

// Reporter settings for one run. The methods are const and return a changed copy, so they chain
// from a temporary, as in Config{}.several().width(12), and a shared Config is not altered by a
// row that adapts it.
struct Config {
  bool multithreaded = false;
  bool use_color = false;
  bool terminal = false;  // the sink carries the xterm-256color description
  // Benchmark names are padded to this width, other names are not: at 12, "b_parse" gets five
  // spaces before " ... " while "golden_a" on the next line gets none.
  std::size_t name_width = 0;
  // When empty, the reporter shows no execution time on a case line, even if the event carries
  // one.
  std::optional<TimeLimits> time_limits;

  Config several() const {
    Config c = *this;
    c.multithreaded = true;
    return c;
  }
  Config colour(bool use, bool on_terminal) const {
    Config c = *this;
    c.use_color = use;
    c.terminal = on_terminal;
    return c;
  }
  Config width(std::size_t value) const {
    Config c = *this;
    c.name_width = value;
    return c;
  }
  Config limits(const TimeLimits& value) const {
    Config c = *this;
    c.time_limits = value;
    return c;
  }
};

// A missing description is recorded as a test failure, but execution goes on and the empty
// optional is returned, so the caller then gets a sink without colours.
std::optional<gild::TerminalColors> xterm_colors() {
  std::optional<gild::TerminalColors> colors = gild::load_terminal_colors("xterm-256color");
  EXPECT_TRUE(colors.has_value()) << "the xterm-256color description is missing";
  return colors;
}

// Plays a script against a fresh reporter and returns everything written. The reporter writes into
// the local session, so the text must be read before that session goes away. Scripts passed here
// are expected to run without a sink error; an error is reported together with its message, and
// the partial text is still returned for comparison.
std::string pretty_output(const Config& config, const Script& script) {
  Session session;
  session.reporter = gild::make_pretty_reporter(
      ConsoleSink::memory(session.out, config.terminal ? xterm_colors() : std::nullopt), config.use_color,
      config.name_width, config.multithreaded, config.time_limits);
  script(session);
  EXPECT_FALSE(session.error) << session.error.message();
  return session.out;
}

// Tail of a run with one passed case. The 1.23s is what run_finished() yields when a script passes
// no duration of its own.
const std::string one_passed_summary =
    "\ntest result: ok. 1 passed; 0 failed; 0 ignored; 0 measured; 0 filtered out; finished in 1.23s\n\n";

// One script with the settings it runs under and the full text it must produce. The scripts
// capture local entries by reference, so a row must not outlive the test that built it.
struct RunCase {
  const char* what;
  Config config;
  Script script;
  std::string expected;
};

TEST(PrettyReporter, WholeRuns) {
  const CaseEntry a = test_case("golden_a");
  const CaseEntry b = test_case("golden_b");
  const CaseEntry c = ignored_case("golden_c");
  const std::vector<RunCase> cases = {
      {"one worker: each line in start order",
       {},
       [&](Session& s) {
         s.run_started(3);
         s.ran(a, TestOutcome::passed());
         // The captured text keeps its own newline and the reporter adds one more, which gives the
         // blank line after "boom" in the expected block.
         s.ran(b, TestOutcome::failed(), "boom\n");
         s.ran(c, TestOutcome::ignored());
         s.run_finished();
       },
       "\nrunning 3 tests\n"
       "test golden_a ... ok\n"
       "test golden_b ... FAILED\n"
       "test golden_c ... ignored\n"
       "\nfailures:\n\n---- golden_b stdout ----\nboom\n\n"
       "\nfailures:\n    golden_b\n"
       "\ntest result: FAILED. 1 passed; 1 failed; 1 ignored; 0 measured; 0 filtered out; "
       "finished in 1.23s\n\n"},
      {"several workers: whole lines in completion order", Config{}.several(),
       [&](Session& s) {
         s.run_started(3);
         s.started(a);
         s.started(b);
         // This case finishes before golden_a although it started later, so its line comes first.
         // It has no captured text, so the first "failures:" header has no block under it and is
         // followed directly by the list of names.
         s.finished(b, TestOutcome::failed());
         s.started(c);
         s.finished(a, TestOutcome::passed());
         s.finished(c, TestOutcome::ignored());
         // The duration is printed in seconds with two decimals: 520ms becomes 0.52s.
         s.run_finished(520ms);
       },
       "\nrunning 3 tests\n"
       "test golden_b ... FAILED\n"
       "test golden_a ... ok\n"
       "test golden_c ... ignored\n"
       "\nfailures:\n"
       "\nfailures:\n    golden_b\n"
       "\ntest result: FAILED. 1 passed; 1 failed; 1 ignored; 0 measured; 0 filtered out; "
       "finished in 0.52s\n\n"},
      {"one case",
       {},
       [&](Session& s) {
         // A count of one takes the singular, "running 1 test"; zero and larger counts take
         // "tests".
         s.run_started(1);
         s.ran(a, TestOutcome::passed());
         s.run_finished();
       },
       "\nrunning 1 test\ntest golden_a ... ok\n" + one_passed_summary},
      {"nothing selected",
       {},
       [&](Session& s) {
         // The filtered-out count is read from the session's tally and does not affect the
         // verdict: a run with nothing selected still ends in "ok".
         s.tally.filtered_out = 9;
         s.run_started(0);
         s.run_finished(0ns);
       },
       "\nrunning 0 tests\n"
       "\ntest result: ok. 0 passed; 0 failed; 0 ignored; 0 measured; 9 filtered out; finished in 0.00s\n\n"},
      {"shuffled",
       {},
       [&](Session& s) {
         // The largest unsigned 64-bit value, so a seed passed through a signed or narrower type
         // would print differently.
         s.run_started(1, 18446744073709551615u);
         s.ran(a, TestOutcome::passed());
         s.run_finished();
       },
       "\nrunning 1 test (shuffle seed: 18446744073709551615)\ntest golden_a ... ok\n" + one_passed_summary},
      {"a case still running after a minute", Config{}.several(),
       [&](Session& s) {
         s.run_started(1);
         s.started(a);
         // The notice is a complete line of its own. With several workers the case name has not
         // been written yet, so the notice does not land in the middle of a pending "test golden_a
         // ... ".
         s.timeout(a);
         s.finished(a, TestOutcome::passed());
         s.run_finished();
       },
       "\nrunning 1 test\ntest golden_a has been running for over 60 seconds\ntest golden_a ... ok\n" +
           one_passed_summary},
      {"benchmarks measured and counted", Config{}.several().width(12),
       [&](Session& s) {
         s.tally.filtered_out = 4;
         s.run_started(2);
         s.started(bench_case("b_parse"));
         // The figure after +/- is the largest sample minus the smallest: 1500 - 1000 = 500.00.
         // The summary counts this case as measured, not as passed.
         s.finished(bench_case("b_parse"), TestOutcome::benchmarked(samples(1234.5, 1000, 1500)));
         s.started(a);
         s.finished(a, TestOutcome::passed());
         // Without a duration the summary ends after the filtered-out count, with no "finished in"
         // part.
         s.run_finished(std::nullopt);
       },
       "\nrunning 2 tests\n"
       "test b_parse      ... bench:       1,234.50 ns/iter (+/- 500.00)\n"
       "test golden_a ... ok\n"
       "\ntest result: ok. 1 passed; 0 failed; 0 ignored; 1 measured; 4 filtered out\n\n"},
  };
  for (const RunCase& row : cases) EXPECT_EQ(pretty_output(row.config, row.script), row.expected) << row.what;
}

// What is on the console after each event: with one worker the name goes
// out before the case runs; with several it waits for the result.
TEST(PrettyReporter, NameBeforeTheCaseRunsOnlyWithOneWorker) {
  for (const bool multithreaded : {false, true}) {
    Session s;
    s.reporter =
        gild::make_pretty_reporter(ConsoleSink::memory(s.out), false, 0, multithreaded, std::nullopt);
    s.run_started(1);
    // Drops the "running 1 test" header, so the next comparison sees just what the started event
    // writes.
    s.out.clear();
    s.started(test_case("golden_a"));
    EXPECT_EQ(s.out, multithreaded ? "" : "test golden_a ... ") << multithreaded;
    s.finished(test_case("golden_a"), TestOutcome::passed());
    // Both modes must end with the same line; they differ in when its first half appears.
    EXPECT_EQ(s.out, "test golden_a ... ok\n") << multithreaded;
  }
}

// One outcome with its case line in both forms. In the coloured form the escape codes surround the
// status text, not the name or the mode suffix.
struct LineCase {
  const char* what;
  CaseEntry entry;
  TestOutcome outcome;
  std::string plain;
  std::string colored;
};

TEST(PrettyReporter, CaseLinesByOutcome) {
  // Builds an entry named "t" and lets the caller set the flags that matter for the row.
  const auto entry = [](auto change) {
    CaseEntry e = test_case("t");
    change(e);
    return e;
  };
  const std::vector<LineCase> cases = {
      {"passed", test_case("t"), TestOutcome::passed(), "test t ... ok\n",
       "test t ... " + in(green, "ok") + "\n"},
      {"failed", test_case("t"), TestOutcome::failed(), "test t ... FAILED\n",
       "test t ... " + in(red, "FAILED") + "\n"},
      {"failed with message", test_case("t"), TestOutcome::failed_with_message("did not fail"),
       "test t ... FAILED\n", "test t ... " + in(red, "FAILED") + "\n"},
      {"time limit", test_case("t"), TestOutcome::time_limit_exceeded(),
       "test t ... FAILED (time limit exceeded)\n",
       "test t ... " + in(red, "FAILED (time limit exceeded)") + "\n"},
      {"ignored", ignored_case("t"), TestOutcome::ignored(), "test t ... ignored\n",
       "test t ... " + in(yellow, "ignored") + "\n"},
      {"ignored with a message", ignored_case("t", "needs a network"), TestOutcome::ignored(),
       "test t ... ignored, needs a network\n",
       "test t ... " + in(yellow, "ignored, needs a network") + "\n"},
      {"ignored, expected to fail: no mode word", entry([](gild::TestEntry& e) {
         // With both flags set the line must look like that of a plainly ignored case: the " -
         // should fail" suffix seen in the next row is left out.
         e.ignore = true;
         e.should_fail = gild::ShouldFail::Yes();
       }),
       TestOutcome::ignored(), "test t ... ignored\n", "test t ... " + in(yellow, "ignored") + "\n"},
      {"expected to fail",
       entry([](gild::TestEntry& e) { e.should_fail = gild::ShouldFail::YesWithText("x"); }),
       TestOutcome::passed(), "test t - should fail ... ok\n",
       "test t - should fail ... " + in(green, "ok") + "\n"},
      {"expected not to build", entry([](gild::TestEntry& e) { e.expect_build_failure = true; }),
       TestOutcome::passed(), "test t - compile fail ... ok\n",
       "test t - compile fail ... " + in(green, "ok") + "\n"},
      {"build only", entry([](gild::TestEntry& e) { e.build_only = true; }), TestOutcome::passed(),
       "test t - compile ... ok\n", "test t - compile ... " + in(green, "ok") + "\n"},
      {"benchmark, padded to the name width", bench_case("b"),
       TestOutcome::benchmarked(samples(1005.5, 10, 2010.25, 37)),
       "test b      ... bench:       1,005.50 ns/iter (+/- 2,000.25) = 37 MB/s\n",
       "test b      ... " + in(cyan, "bench") + ":       1,005.50 ns/iter (+/- 2,000.25) = 37 MB/s\n"},
  };
  for (const LineCase& c : cases) {
    for (const bool colored : {false, true}) {
      // The width is set for all rows, but it shows in the benchmark row alone: "b" is padded to
      // six characters, while "t" stays unpadded.
      const Config config = Config{}.colour(colored, colored).width(6);
      EXPECT_EQ(pretty_output(config,
                              [&](Session& s) {
                                // No run_started or run_finished is played, so the output is the
                                // case line and nothing else.
                                s.started(c.entry);
                                s.finished(c.entry, c.outcome);
                              }),
                colored ? c.colored : c.plain)
          << c.what << (colored ? " (colour)" : "");
    }
  }
}

// Colour needs both the request and a terminal description.
TEST(PrettyReporter, ColourOnlyWhenAskedForAndOnATerminal) {
  const Script script = [](Session& s) {
    s.run_started(1);
    s.ran(test_case("golden_a"), TestOutcome::passed());
    s.run_finished();
  };
  const std::string plain = "\nrunning 1 test\ntest golden_a ... ok\n" + one_passed_summary;
  EXPECT_EQ(pretty_output(Config{}.colour(true, false), script), plain);
  EXPECT_EQ(pretty_output(Config{}.colour(false, true), script), plain);
  // The verdict in the summary is coloured as well as the case's own status.
  EXPECT_EQ(pretty_output(Config{}.colour(true, true), script),
            "\nrunning 1 test\ntest golden_a ... " + in(green, "ok") + "\n\ntest result: " + in(green, "ok") +
                ". 1 passed; 0 failed; 0 ignored; 0 measured; 0 filtered out; finished in 1.23s\n\n");
  // Section headers and the listed names stay plain in a failed run; the two FAILED words are red.
  EXPECT_EQ(pretty_output(Config{}.colour(true, true),
                          [](Session& s) {
                            s.ran(test_case("golden_a"), TestOutcome::failed());
                            s.run_finished();
                          }),
            "test golden_a ... " + in(red, "FAILED") +
                "\n\nfailures:\n\nfailures:\n    golden_a\n\ntest result: " + in(red, "FAILED") +
                ". 0 passed; 1 failed; 0 ignored; 0 measured; 0 filtered out; finished in 1.23s\n\n");
}

struct TimeCase {
  gild::TestKind kind;
  Duration exec_time;
  std::string_view color;  // empty: plain
  const char* shown;
};

// The first value of a pair is where yellow starts and the second where red starts, both
// inclusive. The colour follows the exact duration, not the rounded text: with a unit limit of
// 50ms, 49'999'999ns and 50ms both print as 0.050s, but the first is plain and the second yellow.
TEST(PrettyReporter, TimeDecorationColouredAtTheLimits) {
  TimeLimits limits;
  limits.unit = {50ms, 100ms};
  limits.integration = {200ms, 400ms};
  limits.doc_example = {300ms, 600ms};
  using gild::TestKind;
  // The Unknown rows turn yellow at 60s and red at 120s, values that none of the three pairs set
  // above supplies.
  const std::vector<TimeCase> cases = {
      {TestKind::Unit, 49'999'999ns, "", "0.050s"},
      {TestKind::Unit, 50ms, yellow, "0.050s"},
      {TestKind::Unit, 99'999'999ns, yellow, "0.100s"},
      {TestKind::Unit, 100ms, red, "0.100s"},
      {TestKind::Unit, 3s, red, "3.000s"},
      {TestKind::Integration, 199ms, "", "0.199s"},
      {TestKind::Integration, 200ms, yellow, "0.200s"},
      {TestKind::Integration, 400ms, red, "0.400s"},
      {TestKind::DocExample, 299ms, "", "0.299s"},
      {TestKind::DocExample, 300ms, yellow, "0.300s"},
      {TestKind::DocExample, 600ms, red, "0.600s"},
      {TestKind::Unknown, 59'999ms, "", "59.999s"},
      {TestKind::Unknown, 60s, yellow, "60.000s"},
      {TestKind::Unknown, 120s, red, "120.000s"},
  };
  for (const TimeCase& c : cases) {
    CaseEntry entry = test_case("t");
    entry.test_kind = c.kind;
    // The leading space belongs to the decoration, so in coloured output it sits inside the escape
    // codes.
    const std::string decoration = " <" + std::string(c.shown) + ">";
    for (const bool colored : {false, true}) {
      // The terminal description is present in both passes and colour alone is switched, which
      // shows that the time itself is printed with or without colour.
      const Config config = Config{}.colour(colored, true).limits(limits);
      const std::string line =
          pretty_output(config, [&](Session& s) { s.ran(entry, TestOutcome::passed(), "", c.exec_time); });
      const std::string expected = colored
                                       ? "test t ... " + in(green, "ok") +
                                             (c.color.empty() ? decoration : in(c.color, decoration)) + "\n"
                                       : "test t ... ok" + decoration + "\n";
      EXPECT_EQ(line, expected) << c.shown << " kind " << static_cast<int>(c.kind)
                                << (colored ? " colour" : "");
    }
  }
}

// The time appears when limits are configured and the event carries a duration; the first two
// checks each remove one of the two. The third has both and shows that a failed case gets the
// decoration too.
TEST(PrettyReporter, TimeDecorationNeedsLimitsAndATime) {
  const CaseEntry entry = test_case("t");
  EXPECT_EQ(pretty_output({}, [&](Session& s) { s.ran(entry, TestOutcome::passed(), "", 5ms); }),
            "test t ... ok\n");
  EXPECT_EQ(pretty_output(Config{}.limits(TimeLimits{}),
                          [&](Session& s) { s.ran(entry, TestOutcome::passed(), "", std::nullopt); }),
            "test t ... ok\n");
  EXPECT_EQ(pretty_output(Config{}.limits(TimeLimits{}),
                          [&](Session& s) { s.ran(entry, TestOutcome::failed(), "", 1'250'000'000ns); }),
            "test t ... FAILED <1.250s>\n");
}

TEST(PrettyReporter, Sections) {
  const CaseEntry deliver = test_case("golden_deliver");
  const CaseEntry no_target = test_case("golden_deliver_no_target");
  const CaseEntry setup = test_case("golden_setup");
  // The UTF-8 bytes of a name with accented letters. Its first byte, 0xC3, is above every ASCII
  // letter, so it sorts last, while the capital Z of "Zeta" (0x5A) sorts before the "g" names
  // (0x67).
  const CaseEntry accented = test_case("\xc3\xa9t\xc3\xa9");
  const CaseEntry upper = test_case("Zeta");
  // The expected strings stop at the filtered-out number, and this supplies the rest of the
  // summary line.
  const std::string passed_summary_tail = " filtered out; finished in 1.23s\n\n";
  const std::vector<RunCase> cases = {
      {"failure blocks in completion order, names in byte order", Config{}.several(),
       [&](Session& s) {
         s.finished(accented, TestOutcome::failed(), "first\n");
         // Without a trailing newline in the captured text, the one the reporter adds merely ends
         // the line, so the next block header follows with no blank line between.
         s.finished(no_target, TestOutcome::failed(), "second");
         // A failure without captured text or message gets no block, yet its name is still listed.
         s.finished(upper, TestOutcome::failed());
         s.finished(deliver, TestOutcome::failed(), "third\n");
         s.run_finished();
       },
       "test \xc3\xa9t\xc3\xa9 ... FAILED\ntest golden_deliver_no_target ... FAILED\ntest Zeta ... FAILED\n"
       "test golden_deliver ... FAILED\n"
       "\nfailures:\n\n"
       "---- \xc3\xa9t\xc3\xa9 stdout ----\nfirst\n\n"
       "---- golden_deliver_no_target stdout ----\nsecond\n"
       "---- golden_deliver stdout ----\nthird\n\n"
       "\nfailures:\n    Zeta\n    golden_deliver\n    golden_deliver_no_target\n    \xc3\xa9t\xc3\xa9\n"
       "\ntest result: FAILED. 0 passed; 4 failed; 0 ignored; 0 measured; 0" +
           passed_summary_tail},
      {"the note of a failure with a message follows the captured bytes", Config{}.several(),
       [&](Session& s) {
         // The note takes the place of the extra newline, so no blank line separates this block
         // from the next.
         s.finished(deliver, TestOutcome::failed_with_message("test did not fail as expected"), "printed\n");
         // A message is enough to earn a block, even when nothing was captured.
         s.finished(setup, TestOutcome::failed_with_message("quiet"));
         s.run_finished();
       },
       "test golden_deliver ... FAILED\ntest golden_setup ... FAILED\n"
       "\nfailures:\n\n"
       "---- golden_deliver stdout ----\nprinted\nnote: test did not fail as expected\n"
       "---- golden_setup stdout ----\nnote: quiet\n"
       "\nfailures:\n    golden_deliver\n    golden_setup\n"
       "\ntest result: FAILED. 0 passed; 2 failed; 0 ignored; 0 measured; 0" +
           passed_summary_tail},
      {"invalid UTF-8 is replaced", Config{}.several(),
       [&](Session& s) {
         // Two faults in a row: 0xFF can never occur in UTF-8, and 0xC3 needs a continuation byte
         // but meets "z". Each becomes its own U+FFFD (EF BF BD), and the "z" is kept.
         s.finished(deliver, TestOutcome::failed(), "a\xff\xc3z\n");
         s.run_finished();
       },
       "test golden_deliver ... FAILED\n"
       "\nfailures:\n\n---- golden_deliver stdout ----\na\xef\xbf\xbd\xef\xbf\xbdz\n\n"
       "\nfailures:\n    golden_deliver\n"
       "\ntest result: FAILED. 0 passed; 1 failed; 0 ignored; 0 measured; 0" +
           passed_summary_tail},
      {"time-limit failures have their own section", Config{}.several(),
       [&](Session& s) {
         // Time-limit failures still add to the summary's "failed" count. As with ordinary
         // failures, captured text earns a block and the names are sorted, so golden_deliver is
         // listed first although it finished second.
         s.finished(setup, TestOutcome::time_limit_exceeded(), "slow\n");
         s.finished(deliver, TestOutcome::time_limit_exceeded());
         s.run_finished();
       },
       "test golden_setup ... FAILED (time limit exceeded)\ntest golden_deliver ... FAILED (time limit "
       "exceeded)\n"
       "\nfailures (time limit exceeded):\n\n---- golden_setup stdout ----\nslow\n\n"
       "\nfailures (time limit exceeded):\n    golden_deliver\n    golden_setup\n"
       "\ntest result: FAILED. 0 passed; 2 failed; 0 ignored; 0 measured; 0" +
           passed_summary_tail},
      {"both failure sections", Config{}.several(),
       [&](Session& s) {
         // This case finishes first, yet its section comes last: the order of the sections is
         // fixed and does not follow completion.
         s.finished(setup, TestOutcome::time_limit_exceeded());
         s.finished(deliver, TestOutcome::failed());
         s.run_finished();
       },
       "test golden_setup ... FAILED (time limit exceeded)\ntest golden_deliver ... FAILED\n"
       "\nfailures:\n\nfailures:\n    golden_deliver\n"
       "\nfailures (time limit exceeded):\n\nfailures (time limit exceeded):\n    golden_setup\n"
       "\ntest result: FAILED. 0 passed; 2 failed; 0 ignored; 0 measured; 0" +
           passed_summary_tail},
      {"passed output stays hidden without show_output", Config{}.several(),
       [&](Session& s) {
         s.finished(setup, TestOutcome::passed(), "hello\n");
         s.run_finished();
       },
       "test golden_setup ... ok\n" + one_passed_summary},
      {"show_output: successes before failures", Config{}.several(),
       [&](Session& s) {
         s.tally.show_output = true;
         s.finished(setup, TestOutcome::passed(), "hello\n");
         s.finished(no_target, TestOutcome::failed(), "bad\n");
         // A passed case that printed nothing is listed by name under "successes:" but has no
         // block.
         s.finished(deliver, TestOutcome::passed());
         // Output attached to an ignored case appears in neither section, even with show_output
         // set.
         s.finished(accented, TestOutcome::ignored(), "never shown\n");
         s.run_finished();
       },
       "test golden_setup ... ok\ntest golden_deliver_no_target ... FAILED\ntest golden_deliver ... ok\n"
       "test \xc3\xa9t\xc3\xa9 ... ignored\n"
       "\nsuccesses:\n\n---- golden_setup stdout ----\nhello\n\n"
       "\nsuccesses:\n    golden_deliver\n    golden_setup\n"
       "\nfailures:\n\n---- golden_deliver_no_target stdout ----\nbad\n\n"
       "\nfailures:\n    golden_deliver_no_target\n"
       "\ntest result: FAILED. 2 passed; 1 failed; 1 ignored; 0 measured; 0" +
           passed_summary_tail},
      {"show_output with silent cases only", Config{}.several(),
       [&](Session& s) {
         s.tally.show_output = true;
         s.finished(setup, TestOutcome::passed());
         s.run_finished();
       },
       "test golden_setup ... ok\n\nsuccesses:\n\nsuccesses:\n    golden_setup\n" + one_passed_summary},
      {"show_output without a passed case still writes the successes headers", Config{}.several(),
       [&](Session& s) {
         // The headers depend on the flag and not on the number of passed cases, so they appear
         // with nothing beneath them.
         s.tally.show_output = true;
         s.finished(deliver, TestOutcome::failed(), "bad\n");
         s.run_finished();
       },
       "test golden_deliver ... FAILED\n"
       "\nsuccesses:\n\nsuccesses:\n"
       "\nfailures:\n\n---- golden_deliver stdout ----\nbad\n\n"
       "\nfailures:\n    golden_deliver\n"
       "\ntest result: FAILED. 0 passed; 1 failed; 0 ignored; 0 measured; 0" +
           passed_summary_tail},
  };
  for (const RunCase& c : cases) EXPECT_EQ(pretty_output(c.config, c.script), c.expected) << c.what;
}

// The verdict that run_finished leaves in the session is false for the three failing outcomes;
// ignored and benchmarked cases do not spoil a run. A new session per outcome keeps one row's
// counts out of the next.
TEST(PrettyReporter, RunFinishedSaysWhetherNothingFailed) {
  struct Case {
    TestOutcome outcome;
    bool passed;
  };
  const std::vector<Case> cases = {
      {TestOutcome::passed(), true},
      {TestOutcome::ignored(), true},
      {TestOutcome::benchmarked(samples(1, 1, 1)), true},
      {TestOutcome::failed(), false},
      {TestOutcome::failed_with_message("m"), false},
      {TestOutcome::time_limit_exceeded(), false},
  };
  for (const Case& c : cases) {
    Session s;
    // Several workers are configured because the case is finished without a started event; in this
    // mode the whole line is written at the finish.
    s.reporter = gild::make_pretty_reporter(ConsoleSink::memory(s.out), false, 0, true, std::nullopt);
    s.finished(test_case("t"), c.outcome);
    s.run_finished();
    ASSERT_FALSE(s.error);
    EXPECT_EQ(s.passed, c.passed) << static_cast<int>(c.outcome.kind);
  }
}

// Entries paired with the kind text printed after their name.
struct ListingCase {
  std::vector<std::pair<CaseEntry, const char*>> listed;
  std::string expected;
};

// Plays a whole listing and checks that no step returns an error. It takes ownership of the
// reporter, which is therefore gone before the caller compares the text.
void run_listing(std::unique_ptr<gild::Reporter> reporter,
                 const std::vector<std::pair<CaseEntry, const char*>>& listed) {
  gild::ListingTally tally;
  EXPECT_FALSE(reporter->listing_started());
  for (const auto& [entry, kind] : listed) {
    // The conditional picks which counter to increment: "benchmark" goes to benchmarks, any other
    // kind to tests. Wrapping the pointer in a string_view makes this a comparison of characters,
    // not addresses.
    ++(std::string_view(kind) == "benchmark" ? tally.benchmarks : tally.tests);
    EXPECT_FALSE(reporter->test_listed(entry, kind));
  }
  EXPECT_FALSE(reporter->listing_finished(tally));
}

TEST(PrettyReporter, Listing) {
  // Singular and plural are chosen separately for the two counts, and zero takes the plural. The
  // blank line before the totals appears only when something was listed.
  const std::vector<ListingCase> cases = {
      {{{test_case("golden_a"), "test"}, {test_case("golden_b"), "test"}},
       "golden_a: test\ngolden_b: test\n\n2 tests, 0 benchmarks\n"},
      {{{test_case("golden_a"), "test"}, {bench_case("b"), "benchmark"}},
       "golden_a: test\nb: benchmark\n\n1 test, 1 benchmark\n"},
      {{{bench_case("b1"), "benchmark"}, {bench_case("b2"), "benchmark"}},
       "b1: benchmark\nb2: benchmark\n\n0 tests, 2 benchmarks\n"},
      {{}, "0 tests, 0 benchmarks\n"},
  };
  for (const ListingCase& c : cases) {
    std::string out;
    run_listing(gild::make_pretty_reporter(ConsoleSink::memory(out), false, 0, false, std::nullopt),
                c.listed);
    EXPECT_EQ(out, c.expected);
  }
}

// A run whose output stops at each write in turn: every operation hands the
// sink's error back at once, and the bytes so far are a prefix of the whole.
TEST(PrettyReporter, WriteErrorsAreReturned) {
  // Touches many kinds of output in one run: the seed, captured text, a failure note, a benchmark,
  // both result sections and the summary. That gives the loop below many different places to stop.
  const Script script = [](Session& s) {
    s.tally.show_output = true;
    s.run_started(3, 7);
    s.ran(test_case("golden_a"), TestOutcome::passed(), "said\n");
    s.ran(test_case("golden_b"), TestOutcome::failed_with_message("m"), "boom\n");
    s.ran(bench_case("bench_c"), TestOutcome::benchmarked(samples(5, 4, 6)));
    s.run_finished();
  };
  // With a number, that many writes succeed and the next one reports broken_pipe; without one, the
  // sink accepts everything. One worker is used, so a case's name and its result go out
  // separately, which adds stopping points.
  const auto run = [&](std::optional<std::size_t> ok_writes, Session& s) {
    ConsoleSink sink =
        ok_writes ? ConsoleSink::failing(s.out, *ok_writes, std::make_error_code(std::errc::broken_pipe))
                  : ConsoleSink::memory(s.out);
    s.reporter = gild::make_pretty_reporter(std::move(sink), true, 8, false, TimeLimits{});
    script(s);
  };
  Session whole;
  run(std::nullopt, whole);
  ASSERT_FALSE(whole.error);

  std::size_t previous_length = 0;
  std::size_t ok_writes = 0;
  // Allows one more successful write per round and ends at the first budget that lets the whole
  // run through, so ok_writes finishes as the number of writes a complete run needs.
  for (;; ++ok_writes) {
    Session s;
    run(ok_writes, s);
    if (!s.error) break;
    EXPECT_EQ(s.error, std::errc::broken_pipe) << ok_writes;
    // A run cut short must not leave a verdict behind.
    EXPECT_FALSE(s.passed.has_value()) << ok_writes;
    EXPECT_EQ(whole.out.compare(0, s.out.size(), s.out), 0) << ok_writes;
    // One more permitted write must yield more bytes, so an empty write would be noticed. Round
    // zero is left out because nothing has been written yet and there is no earlier length to
    // exceed.
    if (ok_writes > 0) {
      EXPECT_GT(s.out.size(), previous_length) << ok_writes;
    }
    // An error must mean that text is missing; a run that delivered everything may not report one.
    EXPECT_LT(s.out.size(), whole.out.size()) << ok_writes;
    previous_length = s.out.size();
    // Bounds the loop in case the error never clears; a failed ASSERT leaves the test.
    ASSERT_LT(ok_writes, 100u) << "the run never completed";
  }
  // Keeps the test meaningful: if the reporter gathered its text into a few large writes, the loop
  // would end early having tried hardly any stopping points.
  EXPECT_GT(ok_writes, 10u);
}

}  // namespace
