// settings_from: everything a session acts on, decided in one place, and
// which of several wrong things stops the session first.
#include "options/session_settings.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "options/variables.hpp"

namespace {

using gild::EnvironmentSnapshot;
using gild::RunStop;
using gild::SessionSettings;
using Values = std::map<std::string, std::string>;
using Args = std::vector<std::string>;

// The lookup refers to the map and hands out pointers into its strings, so the map must outlive
// it. An unset variable gives a null pointer, while one set to nothing gives an empty string.
EnvironmentSnapshot::RawLookup reader(const Values& values) {
  return [&values](const char* name) -> const char* {
    const auto found = values.find(name);
    return found == values.end() ? nullptr : found->second.c_str();
  };
}

// The lookup and the snapshot both end with this call, so callers may pass the environment as a
// temporary: it lives until the end of the full expression that holds the call.
SessionSettings settings(const gild::Expected<Args, RunStop>& args, const Values& env,
                         const gild::RunOptions& options = {}) {
  return gild::settings_from(args, EnvironmentSnapshot::take(reader(env)), options);
}

// Puts the program's name at position 0, as in a real argument list. Messages count from there, so
// in {"ok", "\xFF"} the bad one is argument 2, and the name is what the usage line prints.
Args with_program(Args args) {
  args.insert(args.begin(), "prog");
  return args;
}

// The stop's line, with "raised" for a failure of the main thread.
std::string stop_text(const SessionSettings& made) {
  // A missing stop becomes text too, so a test that expected one fails with a readable difference
  // and an empty optional is not dereferenced.
  if (!made.stop) return "<no stop>";
  return (made.stop->raised_at ? "raised: " : "line: ") + made.stop->text;
}

// The fields are separated by colons. AnIsolatedCasesProcessGetsItsRequest reads back the place
// "t0", the directory "/tmp" and the name "case" from it.
const Values isolated{{"GILD_ISOLATED_CASE", "t0:-:4:/tmp:case"}};

TEST(SettingsFrom, TheFirstWrongThingStops) {
  // Where a row holds two wrong values, the expected text names the one judged earlier, so the
  // rows together fix the order of the checks. For example, GILD_TEST_THREADS=0 is wrong in the
  // fourth row as well, but the bad shard total is reported. The prefix matters too: thread count
  // and shard values are raised as failures, isolation and timeout are plain error lines.
  const struct {
    const char* what;
    gild::Expected<Args, RunStop> args;
    Values env;
    std::string stop;
  } rows[] = {
      {"unreadable arguments first",
       RunStop{"cannot read"},
       {{"GILD_TEST_THREADS", "0"}},
       "line: cannot read"},
      {"an argument that is not UTF-8",
       with_program({"ok", "\xFF"}),
       {{"TEST_TOTAL_SHARDS", "x"}},
       "line: argument 2 is not valid UTF-8"},
      {"then the command line",
       with_program({"--bogus"}),
       {{"GILD_TEST_THREADS", "0"}},
       "line: Unrecognized option: 'bogus'"},
      {"a bad engine value is the main thread's failure",
       with_program({}),
       {{"TEST_TOTAL_SHARDS", "x"}, {"TEST_SHARD_INDEX", "0"}, {"GILD_TEST_THREADS", "0"}},
       "raised: TEST_TOTAL_SHARDS is `x`, should be a number."},
      {"then the thread count",
       with_program({}),
       {{"GILD_TEST_THREADS", "0"}, {"GILD_ISOLATION", "fork"}},
       "raised: GILD_TEST_THREADS is `0`, should be a positive integer."},
      {"isolation is an error line",
       with_program({}),
       {{"GILD_ISOLATION", "fork"}},
       "line: GILD_ISOLATION is `fork`, should be `process` or `thread`."},
      {"the isolated case's request comes last",
       with_program({}),
       {{"GILD_ISOLATED_CASE", "nonsense"}, {"GILD_CASE_TIMEOUT", "0"}},
       "line: GILD_CASE_TIMEOUT is `0`, should be a positive number of seconds (for example 2 or 0.5)."},
      {"a request that names no case",
       with_program({}),
       {{"GILD_ISOLATED_CASE", "nonsense"}},
       "line: GILD_ISOLATED_CASE is `nonsense`, not a case"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    // Each row is made into settings afresh, so one row's environment cannot affect the next.
    EXPECT_EQ(stop_text(settings(row.args, row.env)), row.stop);
  }
}

TEST(SettingsFrom, AnEnvironmentValueThatIsNotUtf8StopsAfterTheArguments) {
  // The byte 0xFF cannot occur in UTF-8, and neither can 0xFE. With both the value and an argument
  // bad, the argument is the one reported.
  const Values env{{"TESTBRIDGE_TEST_ONLY", "\xFF"}};
  EXPECT_EQ(stop_text(settings(with_program({}), env)),
            "line: the value of TESTBRIDGE_TEST_ONLY is not valid UTF-8");
  EXPECT_EQ(stop_text(settings(with_program({"\xFE"}), env)), "line: argument 1 is not valid UTF-8");
}

// The table's checks come before any stop, and are the run's process's
// alone: whether this is the process of an isolated case is known whatever
// stops the session, and so is the backtrace setting its failure reports by.
TEST(SettingsFrom, TheIsolatedCaseAndBacktracesAreKnownEvenWhenTheSessionStops) {
  // A copy, because the shared map is const and the backtrace variable is added to it here.
  Values env = isolated;
  env["GILD_BACKTRACE"] = "1";
  const struct {
    const char* what;
    gild::Expected<Args, RunStop> args;
  } rows[] = {
      {"unreadable arguments", RunStop{"cannot read"}},
      {"a usage error", with_program({"--bogus"})},
      {"help", with_program({"--help"})},
  };
  // The help row has no stop, as the next test shows, yet it too ends before a run; both flags
  // have to be filled in there as well.
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    const SessionSettings made = settings(row.args, env);
    EXPECT_TRUE(made.isolated_case_asked);
    EXPECT_TRUE(made.backtraces);
  }
  // The value "0" turns backtraces off, so it is not enough that the variable is set. This session
  // has nothing wrong with it, which shows that the flags do not depend on a stop.
  const SessionSettings plain = settings(with_program({}), {{"GILD_BACKTRACE", "0"}});
  EXPECT_FALSE(plain.isolated_case_asked);
  EXPECT_FALSE(plain.backtraces);
  EXPECT_FALSE(plain.stop);
}

TEST(SettingsFrom, HelpAndTheLogfileWarningAreWhatIsPrintedFirst) {
  // The thread count "x" would be wrong in a run, but asking for help wins and no stop is made.
  const SessionSettings help = settings(with_program({"--help", "--test-threads=x"}), {});
  EXPECT_TRUE(help.help);
  EXPECT_FALSE(help.stop);
  EXPECT_TRUE(help.output.starts_with("Usage: prog [OPTIONS] [FILTERS...]\n"));

  // The warning is only text to print first: the session goes on, and both the log file and the
  // listing are still taken from the command line.
  const SessionSettings logged =
      settings(with_program({"--list", "--logfile", "/tmp/gild-settings.log"}), {});
  EXPECT_FALSE(logged.help);
  EXPECT_FALSE(logged.stop);
  EXPECT_EQ(logged.output, "warning: `--logfile` is deprecated");
  // An assertion on whether a path is there at all; its value is not compared.
  ASSERT_TRUE(logged.run.log_file);
  EXPECT_TRUE(logged.run.list);
}

TEST(SettingsFrom, TheRunsSettingsComeFromEveryPart) {
  const gild::RunOptions process{gild::Isolation::Process};
  // Each source supplies something different: the filter and exact matching come from the command
  // line, the thread count, terminal and timeout from the environment, and isolation from the
  // options passed in.
  const SessionSettings made = settings(with_program({"--exact", "a"}),
                                        {{"GILD_TEST_THREADS", "3"},
                                         {"TESTBRIDGE_TEST_ONLY", "ignored"},
                                         {"TERM", "dumb"},
                                         {"GILD_CASE_TIMEOUT", "2"}},
                                        process);
  ASSERT_FALSE(made.stop) << stop_text(made);
  // The command line named a filter, so the value of TESTBRIDGE_TEST_ONLY is not added to it.
  EXPECT_EQ(made.run.filters, Args{"a"});
  EXPECT_TRUE(made.run.filter_exact);
  EXPECT_EQ(made.run.test_threads, 3u);
  EXPECT_EQ(made.run.terminal, "dumb");
  EXPECT_EQ(made.run.isolation, gild::Isolation::Process);
  EXPECT_EQ(made.run.case_timeout, std::chrono::seconds(2));
  // The arguments are kept whole, program name included, and not just what is left after parsing.
  EXPECT_EQ(made.run.arguments, with_program({"--exact", "a"}));
  EXPECT_FALSE(made.isolated_case);
}

// The suite's worker count stands when neither the command line nor
// GILD_TEST_THREADS says; a listing starts no workers.
TEST(SettingsFrom, TheSuitesWorkerCountIsTheLastWord) {
  gild::RunOptions four;
  four.test_threads = 4;
  // The suite's 4 is present in each row. GILD_TEST_THREADS=2 beats it, --test-threads 3 beats
  // both, and with --list even the suite's count is dropped, leaving no value.
  const struct {
    Args args;
    Values env;
    std::optional<std::uint64_t> threads;
  } rows[] = {
      {{}, {}, 4},
      {{}, {{"GILD_TEST_THREADS", "2"}}, 2},
      {{"--test-threads", "3"}, {{"GILD_TEST_THREADS", "2"}}, 3},
      {{"--list"}, {}, std::nullopt},
  };
  for (const auto& row : rows) {
    const SessionSettings made = settings(with_program(row.args), row.env, four);
    ASSERT_FALSE(made.stop) << stop_text(made);
    EXPECT_EQ(made.run.test_threads, row.threads) << row.args.size();
  }
}

// A tag expression selects; a bad one is the run's error line.
TEST(SettingsFrom, TheTagExpressionIsReadAfterTheEngines) {
  // The comma separates alternatives, so "[a],~[b]" makes two.
  const SessionSettings made = settings(with_program({}), {{"GILD_TAGS", "[a],~[b]"}});
  ASSERT_FALSE(made.stop) << stop_text(made);
  ASSERT_TRUE(made.run.tags);
  EXPECT_EQ(made.run.tags->alternatives().size(), 2u);
  // Both values are wrong here, since a tag needs its brackets. The shard's failure comes out, so
  // the engine's variables are judged before the tags.
  const SessionSettings bad = settings(with_program({}), {{"GILD_TAGS", "a"}, {"GILD_TOTAL_SHARDS", "x"}});
  EXPECT_TRUE(stop_text(bad).starts_with("raised: GILD_TOTAL_SHARDS ")) << stop_text(bad);
  // The tags in turn are judged before the isolation, whose value "x" is also wrong.
  const SessionSettings bad_tags = settings(with_program({}), {{"GILD_TAGS", "a"}, {"GILD_ISOLATION", "x"}});
  EXPECT_TRUE(stop_text(bad_tags).starts_with("line: GILD_TAGS is `a`, should be ")) << stop_text(bad_tags);
}

// The process of an isolated case gets its request, and leaves the result
// files alone: they are the run's process's.
TEST(SettingsFrom, AnIsolatedCasesProcessGetsItsRequest) {
  Values env = isolated;
  // On Linux this path leads to the running executable, which the run's own process refuses as a
  // result file. No stop here therefore means that the variable was left alone.
  env["GILD_JUNIT_FILE"] = "/proc/self/exe";
  const SessionSettings made = settings(with_program({}), env);
  ASSERT_FALSE(made.stop) << stop_text(made);
  ASSERT_TRUE(made.isolated_case);
  EXPECT_EQ(made.isolated_case->place, "t0");
  EXPECT_EQ(made.isolated_case->directory, "/tmp");
  EXPECT_EQ(made.isolated_case->name, "case");
  EXPECT_FALSE(made.isolated_case->benchmark);

  // The same file without the isolated case's request: now it is checked, and stops the session.
  const SessionSettings run = settings(with_program({}), {{"GILD_JUNIT_FILE", "/proc/self/exe"}});
  EXPECT_EQ(stop_text(run),
            "line: GILD_JUNIT_FILE names /proc/self/exe, which is the test executable itself");
}

}  // namespace
