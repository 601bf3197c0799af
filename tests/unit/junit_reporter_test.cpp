/*
 * Runs the JUnit reporter against in-memory sinks and compares the XML it writes byte for byte.
 * Most tests describe cases as Finished rows, which run_document turns into the start, finish and
 * end calls of a run, while finish hands each record to the reporter and then to the tally. The
 * body of the document comes from the tally passed to run_finished, so a case has to be recorded
 * there to appear. Expected text is put together from the shared declaration, suite_start, the
 * test's own case elements and document_end.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "report/reporters.hpp"
#include "tally_fixture.hpp"

namespace {

using gild::CaseEntry;
using gild::Duration;
using gild::TestOutcome;
using namespace std::chrono_literals;

// Written by run_started with no newline after it, so the suite element follows on the same line.
constexpr std::string_view declaration = R"(<?xml version="1.0" encoding="UTF-8"?>)";
// The suite's own output elements stay empty even when cases printed something, since captured
// text sits inside its testcase. The one raw newline of the document is the last character here.
constexpr std::string_view document_end = "<system-out/><system-err/></testsuite></testsuites>\n";

using gild::testing::counts;
using gild::testing::finished_test;

// One row of a run, holding what case_entry and finished_test need to build a record. A row
// without an exec_time is expected to show a time of 0, not to lose the attribute.
struct Finished {
  std::string_view name;
  gild::TestKind kind;
  TestOutcome outcome;
  std::optional<Duration> exec_time;
  std::string_view output;
};

CaseEntry case_entry(std::string_view name, gild::TestKind kind) {
  gild::TestEntry entry;
  entry.name = name;
  entry.test_kind = kind;
  return CaseEntry{entry, gild::NamePadding::None};
}

// Delivers `record` as the loop does: to the reporter, then into the tally,
// leaving the tally's counts as the test set them.
void finish(gild::Reporter& reporter, gild::RunTally& tally, gild::FinishedTest record) {
  // The reporter gets the record before the tally takes it, so during this call the tally does not
  // hold the case yet. The move has to come after it.
  EXPECT_FALSE(reporter.test_finished(record, tally));
  // Tests state the counts of the whole run up front, and recording must not add to them. With
  // counts(9, 8, 1) and three rows the suite still has to say nine tests and one failure.
  const gild::RunTally counted = tally;
  tally.record(std::move(record));
  tally.total = counted.total;
  tally.passed = counted.passed;
  tally.failed = counted.failed;
  tally.ignored = counted.ignored;
  tally.measured = counted.measured;
}

// The whole run as the loop drives it; returns what was written.
std::string run_document(const std::vector<Finished>& cases, gild::RunTally tally,
                         std::optional<bool>* succeeded = nullptr) {
  std::string out;
  const auto reporter = gild::make_junit_reporter(gild::ConsoleSink::memory(out));
  // The reporter's calls return an error code, which converts to false when there is no error, so
  // EXPECT_FALSE means that the call worked.
  EXPECT_FALSE(reporter->run_started(tally.total, std::nullopt));
  for (const Finished& c : cases) {
    const CaseEntry entry = case_entry(c.name, c.kind);
    EXPECT_FALSE(reporter->test_started(entry));
    finish(*reporter, tally, finished_test(entry, c.outcome, std::string(c.output), c.exec_time));
  }
  const gild::Expected<bool> result = reporter->run_finished(tally);
  EXPECT_TRUE(result.has_value());
  // Left alone when run_finished fails, so the caller's optional stays empty and its own
  // comparison fails too.
  if (succeeded != nullptr && result.has_value()) *succeeded = *result;
  return out;
}

// The arguments follow the order of the attributes, failures before tests: suite_start(4, 10, 1)
// gives 4 failures, 10 tests and 1 skipped. The space before the closing bracket is part of the
// expected bytes.
std::string suite_start(std::size_t failures, std::size_t tests, std::size_t skipped) {
  return "<testsuites><testsuite name=\"test\" package=\"test\" id=\"0\" errors=\"0\" failures=\"" +
         std::to_string(failures) + "\" tests=\"" + std::to_string(tests) + "\" skipped=\"" +
         std::to_string(skipped) + "\" >";
}

// The counts and the cases are independent: the tally says nine tests, only three are recorded,
// and three elements are written. The passing case's output is left out because show_output is
// off, while the failed case's output appears without it.
TEST(JunitReporter, DocumentOfNineCasesWithOneFailure) {
  using gild::TestKind;
  const TestKind k = TestKind::Integration;
  const std::vector<Finished> cases = {
      {"golden_setup", k, TestOutcome::passed(), {}, ""},
      {"golden_list_empty", k, TestOutcome::passed(), {}, "printed but not shown\n"},
      {"golden_deliver", k, TestOutcome::failed(), {}, "the line\n"},
  };
  const gild::RunTally tally = counts(9, 8, 1);
  std::optional<bool> succeeded;
  EXPECT_EQ(run_document(cases, tally, &succeeded),
            std::string(declaration) + suite_start(1, 9, 0) +
                R"(<testcase classname="integration" name="golden_setup" time="0"/>)"
                R"(<testcase classname="integration" name="golden_list_empty" time="0"/>)"
                R"(<testcase classname="integration" name="golden_deliver" time="0"><failure type="assert"/>)"
                R"(<system-out><![CDATA[the line]]>&#xA;<![CDATA[]]></system-out></testcase>)" +
                std::string(document_end));
  // A failed case makes the result false, though writing the document itself succeeded.
  EXPECT_EQ(succeeded, false);
}

// A name with :: is split at the last one, so unit::nested::name gives the class unit::nested and
// the name name; other names take their class from the kind. The doc row also loses its "doc - "
// prefix. The ignored row gets no element and shows only in the skipped count.
TEST(JunitReporter, EveryOutcome) {
  using gild::TestKind;
  // Times are seconds without trailing zeros: 2'500'000'000ns becomes 2.5. The benchmark is the
  // exception, showing 1234.5 from its own figures and not the 3s it ran.
  const std::vector<Finished> cases = {
      {"pass_prints", TestKind::Unit, TestOutcome::passed(), 12'345'678ns, "hello\n"},
      {"unit::nested::name", TestKind::Unit, TestOutcome::passed(), {}, ""},
      {"fail_quiet", TestKind::Unit, TestOutcome::failed(), {}, ""},
      {"fail_error_value", TestKind::Unknown, TestOutcome::failed_with_message("said \"no\" & <left>\nbye"),
       1s, ""},
      {"doc - adds two (line 3)",
       TestKind::DocExample,
       TestOutcome::failed_with_message("m"),
       {},
       "a\n\nb]]><?x\n"},
      {"slow", TestKind::Integration, TestOutcome::time_limit_exceeded(), 2'500'000'000ns, "printed\n"},
      {"ignored_with_reason", TestKind::Unit, TestOutcome::ignored(), {}, ""},
      {"bench_sum", TestKind::Unit, TestOutcome::benchmarked({5.0, 1.0, 9.0, 1234.5, 0}), 3s, "bench out"},
      {"weird \"name\" <&>\tend", TestKind::Unit, TestOutcome::passed(), {}, ""},
      {"crlf", TestKind::Unit, TestOutcome::failed_with_message("one\r\ntwo\tthree"), {}, "<![CDATA[\r\n"},
  };
  // A newline in captured text closes the CDATA section, is written as a character reference and
  // opens a new section, so "hello\n" ends with an empty one.
  const std::string show_output_body =
      R"(<testcase classname="unit" name="pass_prints" time="0.012345678"><system-out><![CDATA[hello]]>&#xA;<![CDATA[]]></system-out></testcase>)";
  // This is the one row whose text depends on show_output. The doc and crlf failures show their
  // output in both passes, the slow and benchmark rows in neither.
  const std::string hidden_output_body =
      R"(<testcase classname="unit" name="pass_prints" time="0.012345678"/>)";
  // Output that holds ]]> is cut between ]] and >, as that sequence would end the section early,
  // and <? is cut between its two characters. Newlines in a row share one gap between sections. In
  // attributes the quote, ampersand, less-than sign, tab and line ends are escaped, but > is not.
  const std::string rest =
      R"(<testcase classname="unit::nested" name="name" time="0"/>)"
      R"(<testcase classname="unit" name="fail_quiet" time="0"><failure type="assert"/></testcase>)"
      R"(<testcase classname="unknown" name="fail_error_value" time="1">)"
      R"(<failure message="said &quot;no&quot; &amp; &lt;left>&#xA;bye" type="assert"/></testcase>)"
      R"x(<testcase classname="doc" name="adds two (line 3)" time="0"><failure message="m" type="assert"/>)x"
      R"(<system-out><![CDATA[a]]>&#xA;&#xA;<![CDATA[b]]]]><![CDATA[><]]><![CDATA[?x]]>&#xA;<![CDATA[]]></system-out></testcase>)"
      R"(<testcase classname="integration" name="slow" time="2.5"><failure type="timeout"/></testcase>)"
      R"(<testcase classname="benchmark::unit" name="bench_sum" time="1234.5" />)"
      R"(<testcase classname="unit" name="weird &quot;name&quot; &lt;&amp;>&#x9;end" time="0"/>)"
      R"(<testcase classname="unit" name="crlf" time="0"><failure message="one&#xD;&#xA;two&#x9;three" type="assert"/>)"
      R"(<system-out><![CDATA[<![CDATA[]]>&#xD;&#xA;<![CDATA[]]></system-out></testcase>)";

  for (const bool show_output : {false, true}) {
    // Five elements hold a failure, yet the suite says 4: the number is the tally's failed count,
    // and the slow row is not part of it.
    gild::RunTally tally = counts(10, 3, 4, 1, 1, 11);
    tally.show_output = show_output;
    std::optional<bool> succeeded;
    EXPECT_EQ(run_document(cases, tally, &succeeded),
              std::string(declaration) + suite_start(4, 10, 1) +
                  (show_output ? show_output_body : hidden_output_body) + rest + std::string(document_end))
        << "show_output " << show_output;
    EXPECT_EQ(succeeded, false);
  }
}

TEST(JunitReporter, RunWithoutCasesSucceeds) {
  std::optional<bool> succeeded;
  // A default tally has zero counts and no cases, which still gives a complete document and a
  // successful result.
  EXPECT_EQ(run_document({}, gild::RunTally{}, &succeeded),
            std::string(declaration) + suite_start(0, 0, 0) + std::string(document_end));
  EXPECT_EQ(succeeded, true);
}

TEST(JunitReporter, OnlyTheDeclarationBeforeTheRunEnds) {
  std::string out;
  const auto reporter = gild::make_junit_reporter(gild::ConsoleSink::memory(out));
  // The second argument is given here, unlike in the other tests, and must leave no trace in the
  // output.
  EXPECT_FALSE(reporter->run_started(1, 42));
  const CaseEntry entry = case_entry("a", gild::TestKind::Unit);
  EXPECT_FALSE(reporter->test_started(entry));
  EXPECT_FALSE(reporter->test_timeout(entry));
  EXPECT_FALSE(reporter->test_finished(finished_test(entry, TestOutcome::failed(), "x"), gild::RunTally{}));
  // Compared while the run is still open: the suite element carries counts taken from the tally
  // that run_finished receives, so it cannot be written earlier.
  EXPECT_EQ(out, declaration);
}

// The document holds the tally's cases in the order they finished, whatever
// their outcome, and nothing the reporter saw apart from the tally.
TEST(JunitReporter, TheCasesAreTheTallysInCompletionOrder) {
  std::string out;
  const auto reporter = gild::make_junit_reporter(gild::ConsoleSink::memory(out));
  gild::RunTally tally = counts(3, 2, 1);
  // Given to the reporter but never recorded in the tally, so this name must not turn up in the
  // document.
  EXPECT_FALSE(reporter->test_finished(
      finished_test(case_entry("unseen", gild::TestKind::Unit), TestOutcome::failed()), tally));
  finish(*reporter, tally, finished_test(case_entry("c", gild::TestKind::Unit), TestOutcome::passed()));
  finish(*reporter, tally, finished_test(case_entry("a", gild::TestKind::Unit), TestOutcome::failed()));
  finish(*reporter, tally, finished_test(case_entry("b", gild::TestKind::Unit), TestOutcome::passed()));
  // One case failed, so the result is false; has_value only says that the writing worked.
  ASSERT_TRUE(reporter->run_finished(tally).has_value());
  // There is no declaration, because this test never calls run_started.
  EXPECT_EQ(out, suite_start(1, 3, 0) + R"(<testcase classname="unit" name="c" time="0"/>)" +
                     R"(<testcase classname="unit" name="a" time="0"><failure type="assert"/></testcase>)" +
                     R"(<testcase classname="unit" name="b" time="0"/>)" + std::string(document_end));
}

// A JUnit listing is printed by the pretty reporter; the JUnit reporter
// itself prints none.
TEST(JunitReporter, ListingPrintsNothing) {
  std::string out;
  const auto reporter = gild::make_junit_reporter(gild::ConsoleSink::memory(out));
  gild::TestEntry entry;
  entry.name = "a";
  EXPECT_FALSE(reporter->listing_started());
  EXPECT_FALSE(reporter->test_listed(entry, "test"));
  EXPECT_FALSE(reporter->listing_finished(gild::ListingTally{}));
  // Not even the declaration is written, as that belongs to run_started.
  EXPECT_EQ(out, "");
}

// A write error cuts the document short: it is returned and nothing after it
// is written.
TEST(JunitReporter, WriteErrorStopsTheDocument) {
  const std::error_code broken(EPIPE, std::system_category());
  // Each round lets one more write through before the sink fails. The complete document has to
  // take at least twelve writes, or the last rounds would finish it and the checks below would
  // fail.
  for (std::size_t ok_writes = 0; ok_writes < 12; ++ok_writes) {
    std::string full;
    std::string out;
    const auto reference = gild::make_junit_reporter(gild::ConsoleSink::memory(full));
    const auto reporter = gild::make_junit_reporter(gild::ConsoleSink::failing(out, ok_writes, broken));
    const CaseEntry passing = case_entry("p", gild::TestKind::Unit);
    const CaseEntry failing = case_entry("f", gild::TestKind::Unit);

    ASSERT_FALSE(reference->run_started(2, std::nullopt));
    const std::error_code started = reporter->run_started(2, std::nullopt);
    // With no write allowed, the declaration already fails. The run goes on regardless, to show
    // that run_finished reports the same error.
    EXPECT_EQ(started, ok_writes == 0 ? broken : std::error_code{});
    gild::RunTally tally;
    for (const gild::FinishedTest& record : {finished_test(passing, TestOutcome::passed()),
                                             finished_test(failing, TestOutcome::failed(), "out\n")}) {
      EXPECT_FALSE(reference->test_finished(record, tally));
      EXPECT_FALSE(reporter->test_finished(record, tally));
      // Elements of an initializer list are const, so the tally gets a copy. Its counts change
      // here, which is harmless because both reporters read the same tally.
      tally.record(record);
    }
    ASSERT_TRUE(reference->run_finished(tally).has_value());
    const gild::Expected<bool> finished = reporter->run_finished(tally);

    EXPECT_LT(out.size(), full.size()) << ok_writes;
    // What was written must be an exact beginning of the full document, so no later piece may slip
    // through after the failed write.
    EXPECT_EQ(full.substr(0, out.size()), out) << ok_writes;
    ASSERT_FALSE(finished.has_value()) << ok_writes;
    EXPECT_EQ(finished.error(), broken);
  }
}

}  // namespace
