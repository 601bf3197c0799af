// The pieces of process isolation that need no process: the time limit's
// grammar and text, the settings' precedence, the record a case's process
// sends, and the request that names its case.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>

#include "case/case_record.hpp"
#include "case/isolated_case.hpp"
#include "case/judge.hpp"
#include "options/session_settings.hpp"
#include "options/variables.hpp"
#include "process/child_process.hpp"

namespace {

using namespace std::chrono_literals;
using namespace std::string_literals;

TEST(CaseTimeout, ParsesDecimalSecondsAndNothingElse) {
  // The fraction takes one to nine digits, down to a nanosecond, and short ones count as if filled
  // with zeros: "10.25" is 10 s and 250000000 ns. Ten digits are refused, not rounded. The largest
  // value accepted is 4294967296 exactly, so a fraction is allowed just below it but not on top of
  // it. The entry of twenty digits does not fit in 64 bits and must be refused, not wrapped to
  // some smaller number.
  const std::pair<const char*, std::optional<gild::Duration>> cases[] = {
      {"2", 2s},
      {"0.5", 500ms},
      {"10.25", 10250ms},
      {"0.000000001", 1ns},
      {"007", 7s},
      {"+2", std::nullopt},
      {"0", std::nullopt},
      {"0.0", std::nullopt},
      {"", std::nullopt},
      {".5", std::nullopt},
      {"1.", std::nullopt},
      {"1.0000000001", std::nullopt},
      {"-1", std::nullopt},
      {"1e3", std::nullopt},
      {" 1", std::nullopt},
      {"1,5", std::nullopt},
      {"99999999999999999999", std::nullopt},
      {"4294967296", std::chrono::seconds(4294967296)},
      {"4294967295.999999999", std::chrono::seconds(4294967295) + 999999999ns},
      {"4294967296.000000001", std::nullopt},
      {"4294967296.5", std::nullopt},
      {"4294967297", std::nullopt},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(gild::parse_seconds(text), expected) << text;
}

// The way back from parse_seconds: a whole number gets no decimal point, and a fraction keeps its
// leading zeros, so 1 ns needs all nine digits.
TEST(CaseTimeout, TextHasNoTrailingZeros) {
  EXPECT_EQ(gild::seconds_text(2s), "2");
  EXPECT_EQ(gild::seconds_text(500ms), "0.5");
  EXPECT_EQ(gild::seconds_text(10250ms), "10.25");
  EXPECT_EQ(gild::seconds_text(1ns), "0.000000001");
  EXPECT_EQ(gild::time_limit_exceeded_text(1500ms), "the test exceeded its time limit of 1.5 s");
}

// A stand-alone environment for the settings tests, which leaves the variables of the test process
// untouched. The map is moved into the lambda, so the lookup owns its values after this function
// returns. An absent name gives nullopt, which differs from a variable set to empty text.
gild::EnvLookup table(std::map<std::string, std::string> values) {
  return [values = std::move(values)](std::string_view name) -> std::optional<std::string> {
    const auto found = values.find(std::string(name));
    if (found == values.end()) return std::nullopt;
    return found->second;
  };
}

TEST(IsolationSettings, TheVariableWinsOverTheSuitesChoice) {
  struct Row {
    std::map<std::string, std::string> env;
    gild::Isolation suite;
    gild::Isolation expected;
  };
  // Without the variable the suite's choice stands, and with it the choice is overridden in both
  // directions. Trying both directions shows that neither mode is merely a default that happens to
  // match.
  const Row rows[] = {
      {{}, gild::Isolation::Thread, gild::Isolation::Thread},
      {{}, gild::Isolation::Process, gild::Isolation::Process},
      {{{"GILD_ISOLATION", "process"}}, gild::Isolation::Thread, gild::Isolation::Process},
      {{{"GILD_ISOLATION", "thread"}}, gild::Isolation::Process, gild::Isolation::Thread},
  };
  for (const Row& row : rows) {
    const auto read = gild::add_run_variables({}, table(row.env), gild::RunOptions{row.suite});
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->isolation, row.expected);
    EXPECT_FALSE(read->case_timeout);
  }
}

// An error line each, not a failure of the main thread.
TEST(IsolationSettings, BadValuesAreErrorsNamingTheVariable) {
  // Each ASSERT on has_value comes before the result is used, so the test stops instead of asking
  // a good result for its error or a failed one for its value.
  auto read = gild::add_run_variables({}, table({{"GILD_ISOLATION", "fork"}}), {});
  ASSERT_FALSE(read.has_value());
  EXPECT_EQ(read.error().text, "GILD_ISOLATION is `fork`, should be `process` or `thread`.");
  EXPECT_FALSE(read.error().raised_at);
  read = gild::add_run_variables({}, table({{"GILD_CASE_TIMEOUT", "soon"}}), {});
  ASSERT_FALSE(read.has_value());
  EXPECT_EQ(read.error().text,
            "GILD_CASE_TIMEOUT is `soon`, should be a positive number of seconds (for example 2 or 0.5).");
  EXPECT_FALSE(read.error().raised_at);
  read = gild::add_run_variables({}, table({{"GILD_CASE_TIMEOUT", "1.5"}}), {});
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(read->case_timeout, 1500ms);
}

// Neither 1/3 nor 0.1 has an exact binary form, and 1e300 needs a large exponent. The record test
// compares these with EXPECT_EQ, without tolerance, so a record that rounded to six digits, say,
// would fail.
gild::TestOutcome with_samples() {
  gild::BenchSamples samples;
  samples.median_ns = 1.0 / 3.0;
  samples.min_ns = 0.1;
  samples.max_ns = 12345.678;
  samples.sum_ns = 1e300;
  samples.mb_per_second = 42;
  return gild::TestOutcome::benchmarked(samples);
}

TEST(CaseRecord, EveryOutcomeSurvivesTheTrip) {
  // The awkward values are chosen on purpose: names and messages with newlines, a nul and a byte
  // that is not UTF-8, and an empty name and message. The s suffix matters, because a plain
  // literal would end at the nul. A duration of 0 must come back as present, distinct from
  // nullopt.
  const gild::CaseRecord records[] = {
      {gild::TestOutcome::passed(), std::nullopt, false},
      {gild::TestOutcome::passed(), std::nullopt, false, {{4242, "sleep"}, {7, "with\nnew line"}, {8, ""}}},
      {gild::TestOutcome::failed(), gild::Duration(123456789), true},
      {gild::TestOutcome::failed_with_message("two\nlines with \0 a nul and \xff"s), std::nullopt, false},
      {gild::TestOutcome::failed_with_message(""), gild::Duration(0), false},
      {gild::TestOutcome::time_limit_exceeded(), gild::Duration(5), false},
      {with_samples(), std::nullopt, false},
  };
  for (const gild::CaseRecord& record : records) {
    const std::string bytes = gild::serialize_record(record);
    const std::optional<gild::CaseRecord> back = gild::parse_record(bytes);
    ASSERT_TRUE(back) << bytes;
    EXPECT_EQ(back->outcome.kind, record.outcome.kind);
    EXPECT_EQ(back->outcome.message, record.outcome.message);
    EXPECT_EQ(back->exec_time, record.exec_time);
    EXPECT_EQ(back->gave_backtrace_hint, record.gave_backtrace_hint);
    // Equal sizes are required before the loop, which indexes both lists by the length of the
    // original.
    ASSERT_EQ(back->leftovers.size(), record.leftovers.size());
    for (std::size_t i = 0; i < record.leftovers.size(); ++i) {
      EXPECT_EQ(back->leftovers[i].pid, record.leftovers[i].pid);
      EXPECT_EQ(back->leftovers[i].name, record.leftovers[i].name);
    }
    // Stops when just one side has samples, since the lines below read them from both.
    ASSERT_EQ(back->outcome.samples.has_value(), record.outcome.samples.has_value());
    if (record.outcome.samples) {
      EXPECT_EQ(back->outcome.samples->median_ns, record.outcome.samples->median_ns);
      EXPECT_EQ(back->outcome.samples->min_ns, record.outcome.samples->min_ns);
      EXPECT_EQ(back->outcome.samples->max_ns, record.outcome.samples->max_ns);
      EXPECT_EQ(back->outcome.samples->sum_ns, record.outcome.samples->sum_ns);
      EXPECT_EQ(back->outcome.samples->mb_per_second, 42U);
    }
  }
}

TEST(CaseRecord, ACutOrPaddedRecordIsNone) {
  const std::string whole =
      gild::serialize_record({with_samples(), gild::Duration(7), false, {{12, "left"}}});
  // Tries every proper prefix, from the empty one to the whole less its last byte, so a case's
  // process that dies while writing cannot pass off a partial record as a result. Extra bytes
  // after or before the record are refused as well.
  for (std::size_t length = 0; length < whole.size(); ++length) {
    EXPECT_FALSE(gild::parse_record(whole.substr(0, length))) << length;
  }
  EXPECT_FALSE(gild::parse_record(whole + "x"));
  EXPECT_FALSE(gild::parse_record("printed by the case\n" + whole));
}

TEST(IsolatedCase, TheRequestSurvivesTheTrip) {
  // Colons in the directory and in the name, and both of them empty, are the shapes that splitting
  // at each colon would get wrong.
  const gild::IsolatedCase requests[] = {
      {"t0", false, false, "/tmp/gild-case-a", "plain"},
      {"r12", true, false, "/tmp/with: colons:", "with: colons: inside"},
      {"t17", false, true, "relative", "unit::nested::name"},
      {"r3", true, true, "", ""},
  };
  for (const gild::IsolatedCase& request : requests) {
    const std::string text = gild::isolated_case_text(request);
    const std::optional<gild::IsolatedCase> back = gild::parse_isolated_case(text);
    ASSERT_TRUE(back) << text;
    EXPECT_EQ(back->place, request.place);
    EXPECT_EQ(back->benchmark, request.benchmark);
    EXPECT_EQ(back->hint_given, request.hint_given);
    EXPECT_EQ(back->directory, request.directory);
    EXPECT_EQ(back->name, request.name);
  }
  // The number is the length of the directory: 6 for "/tmp/d". It tells the reader where the
  // directory ends, so the name is whatever follows the next colon, here "a:b" with its own colon
  // intact.
  EXPECT_EQ(gild::isolated_case_text({"t4", false, true, "/tmp/d", "a:b"}), "t4:h:6:/tmp/d:a:b");
  // Among these, "t3:-:6:/tmp/dname" has an n where a colon must follow the six counted
  // characters, and "t3:-:9:/tmp/d:" promises nine characters when seven are left.
  for (const char* bad : {"", "t3", "t3:-", ":-:0::name", "t3:q:0::name", "t3:-:6:/tmp/dname",
                          "t3:-:9:/tmp/d:", "t3:-:x:/tmp/d:name"}) {
    EXPECT_FALSE(gild::parse_isolated_case(bad)) << bad;
  }
}

// The arguments are raw wait statuses, as waitpid stores them: a signal number sits in the low
// bits and an exit status one byte higher. So SIGSEGV alone means killed by 11, and 3 << 8, which
// is 768, means exited with 3.
TEST(ChildProcess, WaitStatusText) {
  EXPECT_EQ(gild::wait_status_text(SIGSEGV), "was killed by signal 11 (SIGSEGV)");
  EXPECT_EQ(gild::wait_status_text(SIGABRT), "was killed by signal 6 (SIGABRT)");
  EXPECT_EQ(gild::wait_status_text(3 << 8), "exited with status 3");
  EXPECT_EQ(gild::wait_status_text(0), "exited with status 0");
}

}  // namespace
