/*
 * Checks the reporters that write result files beside the console report: the log, the JUnit
 * document and the warnings file. Settings go through the factory functions, which hand back one
 * reporter to drive and plain pointers to the parts that own files. A scripted session then sends
 * run events to that reporter, and the tests compare console text, file content and kept errors.
 * The log can fail an operation or the setup itself, while the other two keep their error until
 * someone asks for it after the run. The last test builds the fan-out by hand to check listings.
 */
#include "report/result_file_reporters.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "console_events.hpp"
#include "golden_scratch.hpp"
#include "no_room_to_write.hpp"
#include "report/fan_out_reporter.hpp"
#include "report/run_reporters.hpp"

namespace {

namespace fs = std::filesystem;
using console_events::Script;
using console_events::Session;
using console_events::test_case;
using gild::ConsoleSink;
using gild::TestOutcome;
using golden_testing::file_content;
using golden_testing::ScratchDir;

// The sink writes into the caller's string, so `out` has to outlive the reporter.
std::unique_ptr<gild::Reporter> pretty(std::string& out, bool multithreaded = true) {
  return gild::make_pretty_reporter(ConsoleSink::memory(out), false, 0, multithreaded, std::nullopt);
}

// A path left out leaves its setting unset, and then no reporter is made for it. The name stored
// beside each path is what an error text starts with.
gild::RunSettings files(std::optional<fs::path> junit, std::optional<fs::path> warnings = std::nullopt) {
  gild::RunSettings settings;
  if (junit) settings.junit_file = gild::ResultFile{std::move(*junit), "GILD_JUNIT_FILE"};
  if (warnings) settings.warnings_file = gild::ResultFile{std::move(*warnings), "TEST_WARNINGS_OUTPUT_FILE"};
  return settings;
}

// The reporters a run with `settings` writes with, the console's into `out`;
// `files` receives the parts that write result files.
std::unique_ptr<gild::Reporter> reporters(ConsoleSink sink, const gild::RunSettings& settings,
                                          std::vector<const gild::ResultFileReporter*>* files = nullptr) {
  gild::Expected<gild::RunReporters, gild::FileFailure> made =
      gild::make_run_reporters(settings, std::move(sink), false, 0, true);
  EXPECT_TRUE(made.has_value());
  // A failed setup is already recorded by the check above; returning null keeps the lines below
  // from reading a value that is not there.
  if (!made) return nullptr;
  // These pointers own nothing. They point at parts kept alive by the returned reporter, so a
  // caller may use them only while it holds that reporter.
  if (files != nullptr) *files = made->result_files;
  return std::move(made->reporter);
}

// A run with a pass, a failure with output, a message failure, an ignored
// case and a timeout, so every part of the document shows.
void mixed_run(Session& s) {
  // b_fails starts first, times out and finishes after a_passes, so the events of two cases
  // overlap and a report that assumed one case at a time would mix them up.
  s.run_started(4);
  s.started(test_case("b_fails"));
  s.started(test_case("a_passes"));
  s.timeout(test_case("b_fails"));
  s.finished(test_case("a_passes"), TestOutcome::passed(), "printed by a pass\n");
  s.finished(test_case("b_fails"), TestOutcome::failed(), "line one\nline <two> ]]>\n");
  s.ran(test_case("c_message"), TestOutcome::failed_with_message("said \"no\" & left"));
  s.ran(console_events::ignored_case("d_ignored", "why"), TestOutcome::ignored());
  s.run_finished();
}

// Each file written as the run goes has its part beside the console's; the
// premature-exit marker is the session's, not a reporter.
TEST(WithResultFiles, EachFileWrittenAsTheRunGoesHasItsPart) {
  const ScratchDir dir;
  gild::RunSettings logged;
  // The log needs a directory that exists, since it is opened as soon as the reporters are made.
  // The bare names used for the other files are never created, because no run is started here.
  logged.log_file = gild::ResultFile{dir.path() / "log", "--logfile"};
  gild::RunSettings marked;
  marked.premature_exit_file = gild::ResultFile{"marker", "TEST_PREMATURE_EXIT_FILE"};
  gild::RunSettings all = files(dir.path() / "junit.xml", dir.path() / "warnings");
  all.log_file = logged.log_file;
  const struct {
    const char* what;
    gild::RunSettings settings;
    std::size_t file_reporters;
  } rows[] = {
      {"none", gild::RunSettings{}, 0},
      {"junit", files(fs::path("junit.xml")), 1},
      {"warnings", files(std::nullopt, fs::path("warnings")), 1},
      {"both", files(fs::path("junit.xml"), fs::path("warnings")), 2},
      {"marker", marked, 0},
      {"log", logged, 1},
      {"log, junit and warnings", all, 3},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    std::string out;
    std::vector<const gild::ResultFileReporter*> made;
    // The returned reporter is a temporary that is gone after this statement, so `made` then holds
    // dangling pointers and only its size may be used.
    EXPECT_NE(reporters(ConsoleSink::memory(out), row.settings, &made), nullptr);
    EXPECT_EQ(made.size(), row.file_reporters);
  }
}

void passes() {}

// The two orders of the log: in a run its line comes before the report's,
// and its error keeps the case from the report; in a listing the report's
// line comes first. Either way the error names the log.
TEST(WithResultFiles, TheLogsLineComesFirstInARunAndLastInAListing) {
  const ScratchDir dir;
  gild::RunSettings settings;
  settings.log_file = gild::ResultFile{dir.path() / "results.log", "--logfile"};
  // Both failures below must begin with the option and the path, whichever operation hit them.
  const std::string named = "--logfile " + (dir.path() / "results.log").string() + ": ";
  gild::TestEntry entry;
  entry.name = "a";
  entry.run = gild::test<passes>();
  const gild::CaseEntry started{entry, gild::NamePadding::None};
  // EFBIG is errno 27 on Linux, the number that the expected error texts carry.
  const std::error_code too_large(EFBIG, std::system_category());

  std::string run_out;
  std::vector<const gild::ResultFileReporter*> run_files;
  const std::unique_ptr<gild::Reporter> run = reporters(ConsoleSink::memory(run_out), settings, &run_files);
  ASSERT_NE(run, nullptr);
  ASSERT_EQ(run_files.size(), 1u);
  gild::RunTally tally;
  EXPECT_FALSE(run->run_started(1, std::nullopt));
  EXPECT_FALSE(run->test_started(started));
  {
    // The limit on writing lasts only to the end of this block. The run has started before it, and
    // the console is a string in memory, so the log is the part that fails.
    const gild::testing::NoRoomToWrite no_room;
    EXPECT_EQ(
        run->test_finished(gild::FinishedTest{0, started, TestOutcome::passed(), std::nullopt, ""}, tally),
        too_large);
  }
  // The header stands alone. With several workers a case's line is printed when it finishes, and
  // the log's error came first and stopped that event before the console part saw it.
  EXPECT_EQ(run_out, "\nrunning 1 test\n");
  ASSERT_TRUE(run_files[0]->file_error());
  EXPECT_EQ(*run_files[0]->file_error(), named + "Other (os error 27): File too large");

  std::string list_out;
  // A listing has its own factory, which puts the parts in the other order, so the same failure
  // has to be provoked again through it.
  gild::Expected<gild::RunReporters, gild::FileFailure> listing =
      gild::make_listing_reporters(settings, ConsoleSink::memory(list_out));
  ASSERT_TRUE(listing.has_value());
  ASSERT_EQ(listing->result_files.size(), 1u);
  EXPECT_FALSE(listing->reporter->listing_started());
  {
    const gild::testing::NoRoomToWrite no_room;
    EXPECT_EQ(listing->reporter->test_listed(entry, "test"), too_large);
  }
  // The console line is already out when the log fails, the reverse of the run above.
  EXPECT_EQ(list_out, "a: test\n");
  ASSERT_TRUE(listing->result_files[0]->file_error());
  EXPECT_EQ(*listing->result_files[0]->file_error(), named + "Other (os error 27): File too large");
}

TEST(WithResultFiles, ALogThatCannotBeMadeIsTheError) {
  const ScratchDir dir;
  gild::RunSettings settings;
  // The parent directory does not exist, so opening the log fails. Unlike a JUnit or warnings
  // file, whose error waits for the end, this one is returned by the factory and there is no
  // reporter to run.
  settings.log_file = gild::ResultFile{dir.path() / "none" / "results.log", "--logfile"};
  const std::string text = "--logfile " + (dir.path() / "none" / "results.log").string() +
                           ": NotFound (os error 2): No such file or directory";
  std::string out;
  const auto run = gild::make_run_reporters(settings, ConsoleSink::memory(out), false, 0, false);
  ASSERT_FALSE(run.has_value());
  // The failure carries the bare code for comparison as well as the finished text for the user.
  EXPECT_EQ(run.error().error, std::errc::no_such_file_or_directory);
  EXPECT_EQ(run.error().text, text);
  const auto listing = gild::make_listing_reporters(settings, ConsoleSink::memory(out));
  ASSERT_FALSE(listing.has_value());
  EXPECT_EQ(listing.error().text, text);
  // Both factories gave up before anything reached the console.
  EXPECT_EQ(out, "");
}

// The file's document is the one CI tools read fully, not the one
// `--format junit` prints; the console report beside it is unchanged.
TEST(WithResultFiles, TheFileHoldsTheResultFileDocumentAndTheConsoleIsUnchanged) {
  for (const bool show_output : {false, true}) {
    SCOPED_TRACE(show_output ? "with --show-output" : "without --show-output");
    const ScratchDir dir;
    const fs::path document = dir.path() / "test.xml";

    // The same events through the console reporter alone give the text that the run with a file
    // has to match.
    Session plain;
    plain.tally.show_output = show_output;
    plain.reporter = pretty(plain.out);
    mixed_run(plain);

    Session both;
    both.tally.show_output = show_output;
    gild::RunSettings settings = files(document);
    // The suite is named after the last component of the program path: "/some/where/probe_suite"
    // gives probe_suite, which also serves as the class name of cases without a group.
    settings.arguments = {"/some/where/probe_suite"};
    both.reporter = reporters(ConsoleSink::memory(both.out), settings);
    mixed_run(both);

    ASSERT_FALSE(both.error) << both.error.message();
    // The optional tells a run that ended with a failing verdict from one that never gave a
    // verdict.
    EXPECT_EQ(both.passed, std::optional<bool>(false));
    EXPECT_EQ(both.out, plain.out);
    const std::string written = file_content(document);
    // The pieces break off at time=" and resume after its value, so measured durations cannot
    // upset the comparison. In the message, the quotes and the ampersand of said "no" & left have
    // to arrive as entities, since they sit in an attribute.
    for (const std::string_view piece : {
             R"(<?xml version="1.0" encoding="UTF-8"?><testsuites><testsuite name="probe_suite" )",
             R"(<failure message="said &quot;no&quot; &amp; left" type="assert"><![CDATA[)",
             R"(classname="probe_suite" name="d_ignored" time=")",
             R"("><skipped message="why"/></testcase>)",
             R"(<system-out/><system-err/></testsuite></testsuites>)",
         }) {
      EXPECT_NE(written.find(piece), std::string::npos) << piece << "\n" << written;
    }
  }
}

TEST(WithResultFiles, TheDocumentAppearsOnlyWhenTheRunEnds) {
  const ScratchDir dir;
  const fs::path document = dir.path() / "test.xml";
  Session s;
  s.reporter = reporters(ConsoleSink::memory(s.out), files(document));
  s.run_started(1);
  s.ran(test_case("only"), TestOutcome::passed());
  // The case has finished, yet the directory holds neither the document nor a temporary file:
  // results are gathered until the run finishes.
  EXPECT_TRUE(fs::is_empty(dir.path()));
  s.run_finished();
  EXPECT_EQ(s.passed, std::optional<bool>(true));
  EXPECT_TRUE(file_content(document).ends_with("</testsuites>\n"));
}

TEST(WithResultFiles, AFileThatCannotBeWrittenIsKeptForTheEndNamingItsVariableAndPath) {
  const ScratchDir dir;
  const fs::path missing = dir.path() / "missing" / "test.xml";
  Session s;
  std::vector<const gild::ResultFileReporter*> made;
  s.reporter = reporters(ConsoleSink::memory(s.out), files(missing), &made);
  ASSERT_EQ(made.size(), 1U);
  // The reference stays good because `s.reporter` owns the part for the rest of the test.
  const gild::ResultFileReporter& files_reporter = *made.front();
  s.run_started(1);
  s.ran(test_case("only"), TestOutcome::passed());
  s.run_finished();
  // The unwritable document changes neither the error state nor the verdict of the run; it shows
  // up only through file_error().
  EXPECT_FALSE(s.error);
  EXPECT_EQ(s.passed, std::optional<bool>(true));
  EXPECT_EQ(files_reporter.file_error(),
            "GILD_JUNIT_FILE " + missing.string() + ": NotFound (os error 2): No such file or directory");
  // The console report is complete before the file is written.
  EXPECT_NE(s.out.find("test result: ok. 1 passed"), std::string::npos) << s.out;
}

TEST(WithResultFiles, AConsoleErrorEndsTheRunWithoutAFile) {
  const ScratchDir dir;
  const fs::path document = dir.path() / "test.xml";
  std::string out;
  Session s;
  // The console fails with broken_pipe while the document's directory is fine, so a missing
  // document can only come from the console's error.
  s.reporter =
      reporters(ConsoleSink::failing(out, 3, std::make_error_code(std::errc::broken_pipe)), files(document));
  s.run_started(2);
  s.ran(test_case("first"), TestOutcome::passed());
  s.ran(test_case("second"), TestOutcome::passed());
  s.run_finished();
  EXPECT_EQ(s.error, std::errc::broken_pipe);
  // The document is written after the console report is complete, and here that point is never
  // reached.
  EXPECT_FALSE(fs::exists(document));
}

TEST(WithResultFiles, LongRunningWarningsGoToTheWarningsFileLineByLine) {
  const ScratchDir dir;
  const fs::path warnings = dir.path() / "warnings";
  // One script drives both sessions, so a difference in console text can only come from the
  // warnings part.
  const auto two_timeouts = [](Session& s) {
    s.run_started(2);
    s.started(test_case("slow_one"));
    s.started(test_case("slow_two"));
    s.timeout(test_case("slow_one"));
    s.timeout(test_case("slow_two"));
    s.finished(test_case("slow_one"), TestOutcome::passed());
    s.finished(test_case("slow_two"), TestOutcome::passed());
    s.run_finished();
  };
  Session plain;
  plain.reporter = pretty(plain.out);
  two_timeouts(plain);

  Session s;
  s.reporter = reporters(ConsoleSink::memory(s.out), files(std::nullopt, warnings));
  two_timeouts(s);
  ASSERT_FALSE(s.error);
  EXPECT_EQ(s.out, plain.out);
  const std::string expected =
      "test slow_one has been running for over 60 seconds\n"
      "test slow_two has been running for over 60 seconds\n";
  // One line for each timeout, in the order the timeouts came, with nothing about the cases
  // finishing.
  EXPECT_EQ(file_content(warnings), expected);
  // The same lines as the console's warnings.
  EXPECT_NE(plain.out.find(expected), std::string::npos) << plain.out;
  // The distance between the iterators is the number of directory entries, and the warnings file
  // itself is the one counted.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1)
      << "no other file";
}

TEST(WithResultFiles, AWarningThatCannotBeWrittenLetsTheRunGoOnAndIsKept) {
  const ScratchDir dir;
  const fs::path missing = dir.path() / "missing" / "warnings";
  Session s;
  std::vector<const gild::ResultFileReporter*> made;
  s.reporter = reporters(ConsoleSink::memory(s.out), files(std::nullopt, missing), &made);
  ASSERT_EQ(made.size(), 1U);
  const gild::ResultFileReporter& files_reporter = *made.front();
  s.run_started(2);
  s.started(test_case("slow"));
  s.timeout(test_case("slow"));
  // The timeout has just failed to reach its file, but the operation still reports success,
  // otherwise the run would stop here.
  EXPECT_FALSE(s.error);
  // A second timeout of the same case makes the write fail again, which must not disturb the error
  // already kept.
  s.timeout(test_case("slow"));
  s.finished(test_case("slow"), TestOutcome::passed());
  s.ran(test_case("after"), TestOutcome::passed());
  s.run_finished();
  EXPECT_FALSE(s.error);
  EXPECT_NE(s.out.find("test result: ok. 2 passed"), std::string::npos) << s.out;
  // The first error is the one kept.
  EXPECT_EQ(files_reporter.file_error(), "TEST_WARNINGS_OUTPUT_FILE " + missing.string() +
                                             ": NotFound (os error 2): No such file or directory");
}

}  // namespace

namespace {

// Runs a listing of one test and one benchmark; the operations' errors in
// order.
std::vector<std::error_code> list_two(gild::Reporter& reporter) {
  // The elements of a braced list are evaluated from left to right, so the four calls run in
  // listing order. Passing them as function arguments would not guarantee that.
  gild::TestEntry test;
  test.name = "a_test";
  gild::TestEntry bench;
  bench.name = "b_bench";
  return {reporter.listing_started(), reporter.test_listed(test, "test"),
          reporter.test_listed(bench, "benchmark"), reporter.listing_finished(gild::ListingTally{1, 1, 0})};
}

// A listing passes through to the console reporter whatever it answers, and
// writes no file: every listing operation must be forwarded, since the
// reporter's defaults would silently print nothing.
TEST(WithResultFiles, AListingIsTheConsoleReportersAndLeavesNoFile) {
  // Three formats are tried because each answers the listing operations in its own way, and the
  // wrapper has to pass on both the text and the errors of each.
  const struct {
    const char* what;
    std::function<std::unique_ptr<gild::Reporter>(std::string&)> console;
  } consoles[] = {
      {"pretty", [](std::string& out) { return pretty(out, false); }},
      {"json", [](std::string& out) { return gild::make_json_reporter(ConsoleSink::memory(out)); }},
      {"junit", [](std::string& out) { return gild::make_junit_reporter(ConsoleSink::memory(out)); }},
  };
  for (const auto& c : consoles) {
    SCOPED_TRACE(c.what);
    const ScratchDir dir;
    std::string alone_out;
    const std::unique_ptr<gild::Reporter> alone = c.console(alone_out);
    const std::vector<std::error_code> alone_errors = list_two(*alone);

    std::string wrapped_out;
    std::vector<std::unique_ptr<gild::Reporter>> parts;
    // The console part goes in first, followed by the two file parts, each given a path that could
    // be written, so an empty directory at the end means they chose not to write.
    parts.push_back(c.console(wrapped_out));
    parts.push_back(gild::make_junit_file_reporter({dir.path() / "test.xml", "GILD_JUNIT_FILE"}, "suite"));
    parts.push_back(
        gild::make_warnings_file_reporter({dir.path() / "warnings", "TEST_WARNINGS_OUTPUT_FILE"}));
    const auto wrapped = std::make_unique<gild::FanOutReporter>(std::move(parts));
    const std::vector<std::error_code> wrapped_errors = list_two(*wrapped);

    EXPECT_EQ(wrapped_out, alone_out);
    // The errors are compared call by call, so an error swallowed or added by the fan-out shows up
    // even when the text agrees.
    EXPECT_EQ(wrapped_errors, alone_errors);
    EXPECT_TRUE(fs::is_empty(dir.path()));
  }
}

}  // namespace
