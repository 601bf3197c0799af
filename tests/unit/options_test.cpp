/*
 * Drives parse_command_line with argument lists and a made-up environment, and compares the kind,
 * settings, message and output of the outcome. Most tests are tables with one command line per
 * row; parse adds the program name and the environment, and describe turns settings into text for
 * a single comparison. Messages are compared exactly, and rows with several faults fix which one
 * is reported. Scanning errors and repeats come first, then help, the unstable gate and the checks
 * of single options. Variables come through a lookup function, so the tests need not change the
 * environment of the process.
 */
#include "options/options.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "options/help.hpp"

namespace {

using gild::ColorMode;
using gild::CommandLineOutcome;
using gild::IgnoredMode;
using gild::ReportFormat;
using gild::RunSettings;
using Kind = CommandLineOutcome::Kind;
using Args = std::vector<std::string>;
using Env = std::map<std::string, std::string>;
using std::chrono::milliseconds;

// What opens the gate is that the variable is set, not its value: one row below sets it to an
// empty string and may still use unstable options.
const Env unstable_gate{{"GILD_ALLOW_UNSTABLE", "1"}};

// insert leaves a key that is already there alone, so a row that sets the gate variable itself
// would keep its own value. The map is taken by value, so the caller's copy stays as it was.
Env with_gate(Env env) {
  env.insert(unstable_gate.begin(), unstable_gate.end());
  return env;
}

// An environment made of `env` that remembers which names were asked for.
struct FakeEnvironment {
  Env values;
  // In the order of the requests and with repeats, so that comparing this list also shows a
  // variable read twice or too early.
  std::vector<std::string> asked;

  // The returned function holds a pointer to this object. The object must stay alive and in place
  // for as long as the function may be called, and a copy of the object would not see the names
  // recorded.
  gild::EnvLookup lookup() {
    return [this](std::string_view name) -> std::optional<std::string> {
      // Recorded before the search, so that asking for a variable that is not set counts too.
      asked.emplace_back(name);
      const auto found = values.find(std::string(name));
      // Not set and set to nothing are different answers: an empty GILD_NOCAPTURE turns capturing
      // off, while a missing one leaves it on.
      if (found == values.end()) return std::nullopt;
      return found->second;
    };
  }
};

// The program name goes in front, as the process's argument list has it.
CommandLineOutcome parse(const Args& args, const Env& env = {}) {
  // Has to outlive the parser call, since the lookup points into it. The recorded names are lost
  // on return, so tests that check them build their own FakeEnvironment.
  FakeEnvironment fake{env, {}};
  Args full{"prog"};
  full.insert(full.end(), args.begin(), args.end());
  return gild::parse_command_line(full, fake.lookup());
}

// The brackets keep the borders between arguments visible: "a" and "b" give [a][b], "ab" gives
// [ab] and an empty argument gives []. Without them different lists could compare equal.
std::string joined(const Args& args) {
  std::string text;
  for (const std::string& arg : args) text += "[" + arg + "]";
  return text;
}

// A failed comparison then prints a readable name instead of an enumerator's number.
std::string kind_name(Kind kind) {
  switch (kind) {
    case Kind::Settings: return "Settings";
    case Kind::HelpShown: return "HelpShown";
    case Kind::UsageError: return "UsageError";
    case Kind::EnvironmentError: return "EnvironmentError";
  }
  return "?";
}

// Written in nanoseconds so that no rounding can hide a difference: the default unit limits of
// 50ms and 100ms give "50000000ns,100000000ns".
std::string pair_text(const gild::ThresholdPair& pair) {
  return std::to_string(pair.warn.count()) + "ns," + std::to_string(pair.critical.count()) + "ns";
}

// Every field, so that one comparison shows any difference.
std::string describe(const RunSettings& s) {
  std::ostringstream out;
  // The tables compare nothing but this text, so a field added to RunSettings must be added here
  // as well, or a wrong value in it goes unnoticed. Optional fields print "none" when empty, which
  // keeps an unset thread count or seed apart from a number. The enums are printed as their
  // numbers.
  out << "list=" << s.list << " filters=" << joined(s.filters) << " exact=" << s.filter_exact
      << " skip=" << joined(s.skip) << " ignored_mode=" << static_cast<int>(s.ignored_mode)
      << " run_tests=" << s.run_tests << " run_benchmarks=" << s.run_benchmarks
      << " exclude_should_fail=" << s.exclude_should_fail
      << " force_run_in_process=" << s.force_run_in_process << " fail_fast=" << s.fail_fast
      << " log_file=" << (s.log_file ? gild::result_file_text(*s.log_file) : "none")
      << " no_capture=" << s.no_capture << " color=" << static_cast<int>(s.color)
      << " format=" << static_cast<int>(s.format) << " show_output=" << s.show_output
      << " test_threads=" << (s.test_threads ? std::to_string(*s.test_threads) : "none")
      << " shuffle=" << s.shuffle
      << " shuffle_seed=" << (s.shuffle_seed ? std::to_string(*s.shuffle_seed) : "none");
  if (s.time_limits) {
    // error_on_excess comes first, as 0 or 1, then the pairs for unit, integration and doc
    // example, divided by slashes. Default limits from --report-time start with
    // "0/50000000ns,100000000ns/".
    out << " time_limits=" << s.time_limits->error_on_excess << "/" << pair_text(s.time_limits->unit) << "/"
        << pair_text(s.time_limits->integration) << "/" << pair_text(s.time_limits->doc_example);
  } else {
    out << " time_limits=none";
  }
  return out.str();
}

// One row whose arguments must be accepted. expect states only the difference from the defaults,
// but the whole settings are compared, so an option that also changes something else fails its
// row. output is compared too, and is empty unless the row names a warning.
struct SettingsCase {
  Args args;
  Env env;
  std::function<void(RunSettings&)> expect;  // applied to default settings
  std::string output{};                      // an initializer, so that rows may leave it out
};

TEST(ParseCommandLine, DefaultsNeedNoArgumentsNotEvenAProgramName) {
  // Called directly, because parse would put a program name in front. The lookup answers nullopt
  // to each name, like an empty environment.
  const CommandLineOutcome outcome =
      gild::parse_command_line({}, [](std::string_view) { return std::optional<std::string>(); });
  ASSERT_EQ(outcome.kind, Kind::Settings);
  // This ties the parser to the defaults of RunSettings, whatever they are; the next test states
  // them.
  EXPECT_EQ(describe(outcome.settings), describe(RunSettings{}));
  EXPECT_EQ(outcome.output, "");
}

TEST(ParseCommandLine, DefaultSettingsAreTheDocumentedOnes) {
  // The values are spelled out because the tables build their expected side from RunSettings
  // itself, so a changed default would change both sides of those comparisons and pass.
  const RunSettings s = parse({}).settings;
  EXPECT_FALSE(s.list);
  EXPECT_TRUE(s.run_tests);
  EXPECT_FALSE(s.run_benchmarks);
  EXPECT_EQ(s.ignored_mode, IgnoredMode::Exclude);
  EXPECT_EQ(s.color, ColorMode::Auto);
  EXPECT_EQ(s.format, ReportFormat::Pretty);
  EXPECT_FALSE(s.no_capture);
  EXPECT_FALSE(s.test_threads.has_value());
  EXPECT_FALSE(s.time_limits.has_value());
}

TEST(ParseCommandLine, ArgumentsAndEnvironmentGiveSettings) {
  // The limits are compared in nanoseconds, and this conversion loses nothing: ms(50) is
  // 50000000ns.
  const auto ms = [](long long count) { return std::chrono::nanoseconds(milliseconds(count)); };
  // Numbers may start with a plus and go up to 18446744073709551615, the largest unsigned 64-bit
  // value. An explicit --format wins over -q in either order. Single-letter options also work with
  // two dashes, and letters can be joined, where Z takes the rest of the argument or the next one
  // as its value. For the two on/off variables only exactly "0" means off: "", "00" and "yes" mean
  // on. An option beats its variable, which is then not parsed, so the seed "bad" does no harm
  // beside --shuffle-seed=5.
  const std::vector<SettingsCase> cases = {
      {{}, {}, [](RunSettings&) {}},
      // Free arguments anywhere, "-" included; "--" ends the options.
      {{"a", "--list", "b", "-", "--", "-q", "--"},
       {},
       [](RunSettings& s) {
         // The first "--" is dropped and ends the options. What follows is taken as filters,
         // including "-q" and the second "--", while --list between two filters still counts as an
         // option.
         s.list = true;
         s.filters = {"a", "b", "-", "-q", "--"};
       }},
      {{"--", "--list"}, {}, [](RunSettings& s) { s.filters = {"--list"}; }},
      {{"--color=always"}, {}, [](RunSettings& s) { s.color = ColorMode::Always; }},
      {{"--color", "always"}, {}, [](RunSettings& s) { s.color = ColorMode::Always; }},
      {{"--color=never"}, {}, [](RunSettings& s) { s.color = ColorMode::Never; }},
      {{"--color", "auto"}, {}, [](RunSettings&) {}},
      {{"--test-threads=+4"}, {}, [](RunSettings& s) { s.test_threads = 4; }},
      {{"--test-threads", "18446744073709551615"},
       {},
       [](RunSettings& s) { s.test_threads = 18446744073709551615ULL; }},
      {{"-q"}, {}, [](RunSettings& s) { s.format = ReportFormat::Terse; }},
      {{"--quiet"}, {}, [](RunSettings& s) { s.format = ReportFormat::Terse; }},
      {{"--q"}, {}, [](RunSettings& s) { s.format = ReportFormat::Terse; }},
      {{"-q", "--format", "pretty"}, {}, [](RunSettings&) {}},
      {{"--format=pretty", "--quiet"}, {}, [](RunSettings&) {}},
      {{"--format=terse"}, {}, [](RunSettings& s) { s.format = ReportFormat::Terse; }},
      // A value comes from the next argument whatever it looks like.
      {{"--skip", "--exact"}, {}, [](RunSettings& s) { s.skip = {"--exact"}; }},
      {{"--skip", "a", "--skip=b", "--skip", ""},
       {},
       [](RunSettings& s) {
         // --skip may be repeated and collects its values in order from both spellings, whereas a
         // second --color is an error. An empty value is kept as an entry.
         s.skip = {"a", "b", ""};
       }},
      {{"--exact", "--skip=a", "x"},
       {},
       [](RunSettings& s) {
         s.filter_exact = true;
         s.skip = {"a"};
         s.filters = {"x"};
       }},
      {{"--ignored"}, {}, [](RunSettings& s) { s.ignored_mode = IgnoredMode::Only; }},
      {{"--include-ignored"}, {}, [](RunSettings& s) { s.ignored_mode = IgnoredMode::Include; }},
      {{"--bench"},
       {},
       [](RunSettings& s) {
         // --bench alone switches the tests off. Only together with --test do both run, as the
         // next row shows.
         s.run_tests = false;
         s.run_benchmarks = true;
       }},
      {{"--test", "--bench"}, {}, [](RunSettings& s) { s.run_benchmarks = true; }},
      {{"--test"}, {}, [](RunSettings&) {}},
      {{"--show-output"}, {}, [](RunSettings& s) { s.show_output = true; }},
      {{"--logfile", "out.txt"},
       {},
       [](RunSettings& s) {
         s.log_file = gild::ResultFile{"out.txt", "--logfile"};
       },
       "warning: `--logfile` is deprecated"},
      {{"--logfile=--list", "--list"},
       {},
       [](RunSettings& s) {
         // The text after the equals sign is taken as it stands, so the first --list is a path.
         // Listing is switched on by the separate argument.
         s.log_file = gild::ResultFile{"--list", "--logfile"};
         s.list = true;
       },
       "warning: `--logfile` is deprecated"},
      // The two no-capture spellings are distinct options.
      {{"--nocapture", "--no-capture"}, {}, [](RunSettings& s) { s.no_capture = true; }},
      {{"--nocapture"}, {{"GILD_NOCAPTURE", "0"}}, [](RunSettings& s) { s.no_capture = true; }},
      {{}, {{"GILD_NOCAPTURE", "0"}}, [](RunSettings&) {}},
      {{}, {{"GILD_NOCAPTURE", ""}}, [](RunSettings& s) { s.no_capture = true; }},
      {{}, {{"GILD_NOCAPTURE", "00"}}, [](RunSettings& s) { s.no_capture = true; }},
      // Unstable options.
      {{"-Z", "unstable-options", "--format=json"},
       unstable_gate,
       [](RunSettings& s) { s.format = ReportFormat::Json; }},
      {{"-Zunstable-options", "--format", "junit"},
       unstable_gate,
       [](RunSettings& s) { s.format = ReportFormat::Junit; }},
      {{"--Z=unstable-options", "--format=json"},
       {{"GILD_ALLOW_UNSTABLE", ""}},
       [](RunSettings& s) { s.format = ReportFormat::Json; }},
      {{"-qZ", "unstable-options"}, unstable_gate, [](RunSettings& s) { s.format = ReportFormat::Terse; }},
      {{"-qZunstable-options", "--format=json"},
       unstable_gate,
       [](RunSettings& s) { s.format = ReportFormat::Json; }},
      {{"-Z", "unstable-options", "--force-run-in-process", "--exclude-should-fail", "--fail-fast"},
       unstable_gate,
       [](RunSettings& s) {
         // The same three options without -Z are usage errors in the table further down.
         s.force_run_in_process = true;
         s.exclude_should_fail = true;
         s.fail_fast = true;
       }},
      {{"-Zunstable-options", "--shuffle"}, unstable_gate, [](RunSettings& s) { s.shuffle = true; }},
      {{"-Zunstable-options", "--shuffle"},
       with_gate({{"GILD_SHUFFLE", "0"}}),
       [](RunSettings& s) { s.shuffle = true; }},
      {{"-Zunstable-options"}, with_gate({{"GILD_SHUFFLE", "0"}}), [](RunSettings&) {}},
      {{"-Zunstable-options"}, with_gate({{"GILD_SHUFFLE", ""}}), [](RunSettings& s) { s.shuffle = true; }},
      {{"-Zunstable-options"},
       with_gate({{"GILD_SHUFFLE", "yes"}}),
       [](RunSettings& s) { s.shuffle = true; }},
      {{}, {{"GILD_SHUFFLE", "1"}, {"GILD_SHUFFLE_SEED", "nonsense"}}, [](RunSettings&) {}},
      {{"-Zunstable-options", "--shuffle-seed=+42"},
       unstable_gate,
       [](RunSettings& s) { s.shuffle_seed = 42; }},
      {{"-Zunstable-options", "--shuffle-seed", "18446744073709551615"},
       unstable_gate,
       [](RunSettings& s) { s.shuffle_seed = 18446744073709551615ULL; }},
      {{"-Zunstable-options"},
       with_gate({{"GILD_SHUFFLE_SEED", "7"}}),
       [](RunSettings& s) { s.shuffle_seed = 7; }},
      {{"-Zunstable-options", "--shuffle-seed=5"},
       with_gate({{"GILD_SHUFFLE_SEED", "bad"}}),
       [](RunSettings& s) { s.shuffle_seed = 5; }},
      // Time limits: defaults, then each variable for its own kind.
      {{"-Zunstable-options", "--report-time"},
       unstable_gate,
       [ms](RunSettings& s) {
         // A default TimeLimits on the expected side would follow any change of the defaults, so
         // four of them are also stated in numbers. These checks run when the loop calls expect.
         s.time_limits = gild::TimeLimits{};
         EXPECT_EQ(s.time_limits->unit.warn, ms(50));
         EXPECT_EQ(s.time_limits->unit.critical, ms(100));
         EXPECT_EQ(s.time_limits->integration.warn, ms(500));
         EXPECT_EQ(s.time_limits->doc_example.critical, ms(1000));
       }},
      {{"-Zunstable-options", "--ensure-time"},
       with_gate({{"GILD_TEST_TIME_UNIT", "500,2000"},
                  {"GILD_TEST_TIME_INTEGRATION", "7,7"},
                  {"GILD_TEST_TIME_DOCEXAMPLE", "+0,+3"}}),
       [ms](RunSettings& s) {
         // The members are error_on_excess, then the unit, integration and doc example pairs. A
         // warn time equal to the critical time is accepted, as in "7,7", and so are zero and a
         // leading plus.
         s.time_limits = gild::TimeLimits{true, {ms(500), ms(2000)}, {ms(7), ms(7)}, {ms(0), ms(3)}};
       }},
      {{"-Zunstable-options", "--report-time", "--ensure-time"},
       with_gate({{"GILD_TEST_TIME_INTEGRATION", "1,2"}}),
       [ms](RunSettings& s) {
         // --ensure-time turns excess into an error even when --report-time is given too. Only the
         // integration variable is set, so the other two pairs keep their defaults.
         s.time_limits = gild::TimeLimits{};
         s.time_limits->error_on_excess = true;
         s.time_limits->integration = {ms(1), ms(2)};
       }},
      // Milliseconds beyond what a duration holds saturate rather than wrap.
      {{"-Zunstable-options", "--report-time"},
       with_gate({{"GILD_TEST_TIME_UNIT", "0,18446744073709551615"}}),
       [](RunSettings& s) {
         s.time_limits = gild::TimeLimits{};
         // Wrapped to a signed 64-bit count of nanoseconds, that many milliseconds would be
         // -1000000ns. This is below the warn time of zero, so the pair would be refused for its
         // order; the maximum keeps the order right.
         s.time_limits->unit = {gild::Duration::zero(), gild::Duration::max()};
       }},
      // Without the time options the threshold variables are not read.
      {{}, {{"GILD_TEST_TIME_UNIT", "2000,500"}, {"GILD_TEST_TIME_INTEGRATION", "x"}}, [](RunSettings&) {}},
      {{"-Zunstable-options"}, with_gate({{"GILD_TEST_TIME_UNIT", "500"}}), [](RunSettings&) {}},
  };
  for (const SettingsCase& c : cases) {
    const CommandLineOutcome outcome = parse(c.args, c.env);
    // Set before the assertion, so that a failure in this row prints its arguments.
    SCOPED_TRACE(joined(c.args));
    // Ends the whole test at the first row that is refused, because its settings would mean
    // nothing. The parser's message is printed to tell why.
    ASSERT_EQ(kind_name(outcome.kind), "Settings") << outcome.message;
    RunSettings expected;
    // Starts from fresh defaults for each row, so no row inherits changes from the one before.
    c.expect(expected);
    EXPECT_EQ(describe(outcome.settings), describe(expected));
    EXPECT_EQ(outcome.output, c.output);
  }
}

// One row whose arguments or environment must be refused, shared by the usage errors and the
// environment errors. The message is compared as a whole, not searched for a part.
struct MessageCase {
  Args args;
  Env env;
  std::string message;
};

// The common end of the messages for options that need -Z. It starts with a space because the rows
// put it right after a word, as in: The "shuffle" flag is only accepted when...
const std::string unstable_tail =
    " is only accepted when unstable options are enabled with `-Z unstable-options`";

TEST(ParseCommandLine, UsageErrorsAreExactAndComeInTheirFixedOrder) {
  // Rows with two faults show which check runs first: --test-threads=0 with --color=purple reports
  // the threads, and --color=purple with --format=bogus the colour. --shuffle-seed=x without -Z
  // reports the closed gate, as the number is not looked at before that. Both spellings of an
  // option count as the same one, so -q with --quiet is a repeat. An unknown letter outside ASCII
  // is named whole, so both bytes of \xC3\xA9 appear in the message. json and junit are known
  // formats, so without -Z they get the gate message and not the list of valid values.
  const std::vector<MessageCase> cases = {
      // Grammar.
      {{"--bogus"}, {}, "Unrecognized option: 'bogus'"},
      {{"--help", "--bogus"}, {}, "Unrecognized option: 'bogus'"},
      {{"-x"}, {}, "Unrecognized option: 'x'"},
      {{"-qx"}, {}, "Unrecognized option: 'x'"},
      {{"-q\xC3\xA9"}, {}, "Unrecognized option: '\xC3\xA9'"},
      {{"--x"}, {}, "Unrecognized option: 'x'"},
      {{"--=x"}, {}, "Unrecognized option: ''"},
      {{"--Help"}, {}, "Unrecognized option: 'Help'"},
      {{"--list=x"}, {}, "Option 'list' does not take an argument"},
      {{"--list="}, {}, "Option 'list' does not take an argument"},
      {{"--q=1"}, {}, "Option 'q' does not take an argument"},
      {{"--help", "--list=x"}, {}, "Option 'list' does not take an argument"},
      {{"--test-threads"}, {}, "Argument to option 'test-threads' missing"},
      {{"--skip"}, {}, "Argument to option 'skip' missing"},
      {{"-Z"}, {}, "Argument to option 'Z' missing"},
      {{"-qZ"}, unstable_gate, "Argument to option 'Z' missing"},
      {{"--Z"}, unstable_gate, "Argument to option 'Z' missing"},
      // Left to right: the first scanning error wins, before any repeat.
      {{"--list=x", "--bogus"}, {}, "Option 'list' does not take an argument"},
      {{"--bogus", "--list=x"}, {}, "Unrecognized option: 'bogus'"},
      {{"-q", "-q", "--bogus"}, {}, "Unrecognized option: 'bogus'"},
      {{"--list", "--list", "--test-threads"}, {}, "Argument to option 'test-threads' missing"},
      // Repeats, named by their place in the option table.
      {{"-h", "-h"}, {}, "Option 'help' given more than once"},
      {{"-hh"}, {}, "Option 'help' given more than once"},
      {{"-q", "-q"}, {}, "Option 'quiet' given more than once"},
      {{"-q", "--quiet"}, {}, "Option 'quiet' given more than once"},
      {{"--q", "-q"}, {}, "Option 'quiet' given more than once"},
      {{"--exact", "--exact", "--list", "--list"}, {}, "Option 'list' given more than once"},
      {{"--show-output", "--show-output", "--include-ignored", "--include-ignored"},
       {},
       "Option 'include-ignored' given more than once"},
      {{"--color=always", "--color", "never"}, {}, "Option 'color' given more than once"},
      {{"--logfile=a", "--logfile=a"}, {}, "Option 'logfile' given more than once"},
      {{"-Zunstable-options", "-Z", "unstable-options"}, unstable_gate, "Option 'Z' given more than once"},
      {{"--nocapture", "--nocapture"}, {}, "Option 'nocapture' given more than once"},
      {{"--nocapture", "--nocapture", "--no-capture", "--no-capture"},
       {},
       "Option 'no-capture' given more than once"},
      // The unstable gate, then its value.
      {{"-Z", "unstable-options"},
       {},
       "the option `Z` is not accepted by this build; set GILD_ALLOW_UNSTABLE to allow it"},
      {{"-Z", "foo"},
       {},
       "the option `Z` is not accepted by this build; set GILD_ALLOW_UNSTABLE to allow it"},
      {{"--format", "json", "-Zunstable-options"},
       {},
       "the option `Z` is not accepted by this build; set GILD_ALLOW_UNSTABLE to allow it"},
      {{"-Z", "foo"}, unstable_gate, "Unrecognized option to `Z`"},
      {{"-Z", "unstable-option", "--format=json"}, unstable_gate, "Unrecognized option to `Z`"},
      {{"-Z", ""}, unstable_gate, "Unrecognized option to `Z`"},
      // Options that need unstable options, in their order of checking.
      {{"--force-run-in-process"}, {}, "The \"force-run-in-process\" flag" + unstable_tail},
      {{"--exclude-should-fail"}, {}, "The \"exclude-should-fail\" flag" + unstable_tail},
      {{"--fail-fast"}, {}, "The \"fail-fast\" flag" + unstable_tail},
      {{"--report-time"}, {}, "The \"report-time\" flag" + unstable_tail},
      {{"--ensure-time"}, {}, "The \"ensure-time\" flag" + unstable_tail},
      {{"--shuffle"}, {}, "The \"shuffle\" flag" + unstable_tail},
      {{"--shuffle-seed", "1"}, {}, "The \"shuffle-seed\" option" + unstable_tail},
      {{"--fail-fast", "--exclude-should-fail", "--force-run-in-process"},
       {},
       "The \"force-run-in-process\" flag" + unstable_tail},
      {{"--fail-fast", "--exclude-should-fail"}, {}, "The \"exclude-should-fail\" flag" + unstable_tail},
      {{"--shuffle-seed=1", "--shuffle", "--ensure-time", "--fail-fast"},
       {},
       "The \"fail-fast\" flag" + unstable_tail},
      {{"--shuffle-seed=1", "--shuffle", "--ensure-time", "--report-time"},
       {},
       "The \"report-time\" flag" + unstable_tail},
      {{"--shuffle-seed=1", "--shuffle", "--ensure-time"}, {}, "The \"ensure-time\" flag" + unstable_tail},
      {{"--shuffle-seed=1", "--shuffle"}, {}, "The \"shuffle\" flag" + unstable_tail},
      {{"--shuffle-seed=x"}, {}, "The \"shuffle-seed\" option" + unstable_tail},
      {{"--fail-fast", "--ignored", "--include-ignored"}, {}, "The \"fail-fast\" flag" + unstable_tail},
      {{"-Zunstable-options", "--shuffle-seed=abc"},
       unstable_gate,
       "argument for --shuffle-seed must be a number (error: invalid digit found in string)"},
      {{"-Zunstable-options", "--shuffle-seed="},
       unstable_gate,
       "argument for --shuffle-seed must be a number (error: cannot parse integer from empty string)"},
      {{"-Zunstable-options", "--shuffle-seed", "18446744073709551616"},
       unstable_gate,
       "argument for --shuffle-seed must be a number (error: number too large to fit in target type)"},
      {{"-Zunstable-options", "--shuffle-seed=-1", "--ignored", "--include-ignored"},
       unstable_gate,
       "argument for --shuffle-seed must be a number (error: invalid digit found in string)"},
      // Ignored modes, then the value checks in their order.
      {{"--ignored", "--include-ignored"},
       {},
       "the options --include-ignored and --ignored are mutually exclusive"},
      {{"--include-ignored", "--ignored", "--test-threads=0", "--color=x"},
       {},
       "the options --include-ignored and --ignored are mutually exclusive"},
      {{"--test-threads=0"}, {}, "argument for --test-threads must not be 0"},
      {{"--test-threads=+0"}, {}, "argument for --test-threads must not be 0"},
      {{"--test-threads=-1"},
       {},
       "argument for --test-threads must be a number > 0 (error: invalid digit found in string)"},
      {{"--test-threads", " 2"},
       {},
       "argument for --test-threads must be a number > 0 (error: invalid digit found in string)"},
      {{"--test-threads=+"},
       {},
       "argument for --test-threads must be a number > 0 (error: invalid digit found in string)"},
      {{"--test-threads="},
       {},
       "argument for --test-threads must be a number > 0 (error: cannot parse integer from empty string)"},
      {{"--test-threads=18446744073709551616"},
       {},
       "argument for --test-threads must be a number > 0 (error: number too large to fit in target type)"},
      {{"--test-threads=0", "--color=purple"}, {}, "argument for --test-threads must not be 0"},
      {{"--color="}, {}, "argument for --color must be auto, always, or never (was )"},
      {{"--color=Always"}, {}, "argument for --color must be auto, always, or never (was Always)"},
      {{"--color", " never"}, {}, "argument for --color must be auto, always, or never (was  never)"},
      {{"--color=purple", "--format=bogus"},
       {},
       "argument for --color must be auto, always, or never (was purple)"},
      {{"--format", "json"}, {}, "The \"json\" format" + unstable_tail},
      {{"--format=junit"}, {}, "The \"junit\" format" + unstable_tail},
      {{"--format=JSON"}, {}, "argument for --format must be pretty, terse, json or junit (was JSON)"},
      {{"--format="}, {}, "argument for --format must be pretty, terse, json or junit (was )"},
      {{"-q", "--format=quiet"},
       {},
       "argument for --format must be pretty, terse, json or junit (was quiet)"},
      // Bad values fail alike whether or not the deprecated log file is asked for.
      {{"--logfile", "out.txt", "--color=x"},
       {},
       "argument for --color must be auto, always, or never (was x)"},
  };
  for (const MessageCase& c : cases) {
    const CommandLineOutcome outcome = parse(c.args, c.env);
    SCOPED_TRACE(joined(c.args));
    // An expectation and not an assertion, so one wrong row does not hide the results of the rows
    // after it.
    EXPECT_EQ(kind_name(outcome.kind), "UsageError");
    EXPECT_EQ(outcome.message, c.message);
    // The last row is the one that matters most here: it asks for the deprecated log file, which
    // alone would give a warning, and has a bad colour as well. The warning may therefore be added
    // only once the later checks have passed.
    EXPECT_EQ(outcome.output, "") << "nothing may reach standard output before a usage error";
  }
}

TEST(ParseCommandLine, HelpWinsOverEverythingButGrammarErrors) {
  // Several rows hold something that would be refused without the help option, such as
  // --color=purple, -Z with the gate closed, or both ignored modes. Help may stand before or after
  // it, or be joined to other letters.
  const std::vector<Args> cases = {
      {"-h"},
      {"--help"},
      {"--h"},
      {"-qh"},
      {"--help", "--color=purple"},
      {"--list", "-h", "--format=json", "--test-threads=0"},
      {"-h", "-Z", "foo"},
      {"--fail-fast", "--ignored", "--include-ignored", "filter", "--help"},
      {"--skip", "x", "-hZ", "unstable-options", "--logfile", "out.txt"},
  };
  for (const Args& args : cases) {
    // The value "x" is not a pair of limits and the gate variable is not set, so a parser that
    // went on to these steps would have something to complain about.
    FakeEnvironment env{{{"GILD_TEST_TIME_UNIT", "x"}}, {}};
    // The space in the program name shows that the name is printed as it was given, without
    // quotes.
    Args full{"./some dir/suite"};
    full.insert(full.end(), args.begin(), args.end());
    const CommandLineOutcome outcome = gild::parse_command_line(full, env.lookup());
    SCOPED_TRACE(joined(args));
    ASSERT_EQ(kind_name(outcome.kind), "HelpShown") << outcome.message;
    EXPECT_EQ(outcome.output, gild::help_text("./some dir/suite"));
    // The comparison before this one cannot notice a change in help_text, so the first lines are
    // also checked against fixed text.
    EXPECT_TRUE(outcome.output.starts_with("Usage: ./some dir/suite [OPTIONS] [FILTERS...]\n\nOptions:\n"));
    EXPECT_EQ(env.asked, std::vector<std::string>{}) << "help reads no environment";
  }
}

TEST(ParseCommandLine, HelpIsNotShownAfterDoubleDash) {
  // The same "-h" that shows the help in the test above is an ordinary filter here.
  const CommandLineOutcome outcome = parse({"--", "-h"});
  ASSERT_EQ(kind_name(outcome.kind), "Settings");
  EXPECT_EQ(outcome.settings.filters, Args{"-h"});
}

TEST(ParseCommandLine, EnvironmentIsReadOnlyWhenItMatters) {
  struct Case {
    Args args;
    std::vector<std::string> asked;
  };
  // The lists also fix the order of the steps: the gate, the three time variables, shuffle, its
  // seed and then capturing. An option given on the command line removes its own variable from the
  // list, so --shuffle leaves only the seed to be asked for. Either time option causes all three
  // time variables to be read. Without -Z, the gate and the unstable variables are not asked for.
  const std::vector<Case> cases = {
      {{}, {"GILD_NOCAPTURE"}},
      {{"--no-capture"}, {}},
      {{"--nocapture"}, {}},
      {{"--list", "--format=terse"}, {"GILD_NOCAPTURE"}},
      {{"-Zunstable-options"},
       {"GILD_ALLOW_UNSTABLE", "GILD_SHUFFLE", "GILD_SHUFFLE_SEED", "GILD_NOCAPTURE"}},
      {{"-Zunstable-options", "--shuffle", "--shuffle-seed=1", "--no-capture"}, {"GILD_ALLOW_UNSTABLE"}},
      {{"-Zunstable-options", "--report-time", "--shuffle"},
       {"GILD_ALLOW_UNSTABLE", "GILD_TEST_TIME_UNIT", "GILD_TEST_TIME_INTEGRATION",
        "GILD_TEST_TIME_DOCEXAMPLE", "GILD_SHUFFLE_SEED", "GILD_NOCAPTURE"}},
      {{"-Zunstable-options", "--ensure-time", "--shuffle-seed=3"},
       {"GILD_ALLOW_UNSTABLE", "GILD_TEST_TIME_UNIT", "GILD_TEST_TIME_INTEGRATION",
        "GILD_TEST_TIME_DOCEXAMPLE", "GILD_SHUFFLE", "GILD_NOCAPTURE"}},
      // A usage error stops before any later variable is read.
      {{"-Zfoo", "--report-time"}, {"GILD_ALLOW_UNSTABLE"}},
      {{"--bogus"}, {}},
  };
  for (const Case& c : cases) {
    // The gate variable is set for each row, so when it is missing from a list the reason is that
    // the row has no -Z, not that the variable was absent.
    FakeEnvironment env{unstable_gate, {}};
    Args full{"prog"};
    full.insert(full.end(), c.args.begin(), c.args.end());
    (void)gild::parse_command_line(full, env.lookup());
    // Comparing vectors checks order and count as well as names, so a variable read twice fails
    // its row.
    EXPECT_EQ(env.asked, c.asked) << joined(c.args);
  }
}

TEST(ParseCommandLine, BadEnvironmentValuesStopWithTheirExactText) {
  // The value is split at its first comma and nothing is trimmed: "1,2,3" gives "1" and "2,3", and
  // "500, 2000" gives a second part with a leading space, hence the two spaces in that message.
  // The first part is checked before the second, so "x,y" reports x. An empty part is reported as
  // a bad number, whereas an empty value has no comma and gets the other message. The order of
  // warn and critical is compared only when both are numbers, as with 2000 and 500.
  const std::vector<MessageCase> cases = {
      {{"--report-time"},
       {{"GILD_TEST_TIME_UNIT", "2000,500"}},
       "Test execution warn time should be less or equal to the critical time"},
      {{"--report-time"},
       {{"GILD_TEST_TIME_UNIT", "500"}},
       "Duration variable GILD_TEST_TIME_UNIT expected to have 2 numbers separated by comma, but got 500"},
      {{"--report-time"},
       {{"GILD_TEST_TIME_UNIT", ""}},
       "Duration variable GILD_TEST_TIME_UNIT expected to have 2 numbers separated by comma, but got "},
      {{"--report-time"},
       {{"GILD_TEST_TIME_UNIT", "500, 2000"}},
       "Duration value in variable GILD_TEST_TIME_UNIT is expected to be a number, but got  2000"},
      {{"--report-time"},
       {{"GILD_TEST_TIME_UNIT", "1,2,3"}},
       "Duration value in variable GILD_TEST_TIME_UNIT is expected to be a number, but got 2,3"},
      {{"--report-time"},
       {{"GILD_TEST_TIME_UNIT", "x,y"}},
       "Duration value in variable GILD_TEST_TIME_UNIT is expected to be a number, but got x"},
      {{"--report-time"},
       {{"GILD_TEST_TIME_UNIT", ",5"}},
       "Duration value in variable GILD_TEST_TIME_UNIT is expected to be a number, but got "},
      {{"--report-time"},
       {{"GILD_TEST_TIME_UNIT", "5,"}},
       "Duration value in variable GILD_TEST_TIME_UNIT is expected to be a number, but got "},
      {{"--ensure-time"},
       {{"GILD_TEST_TIME_INTEGRATION", "-1,5"}, {"GILD_TEST_TIME_DOCEXAMPLE", "5"}},
       "Duration value in variable GILD_TEST_TIME_INTEGRATION is expected to be a number, but got -1"},
      {{"--ensure-time"},
       {{"GILD_TEST_TIME_DOCEXAMPLE", "1001,1000"}},
       "Test execution warn time should be less or equal to the critical time"},
      // The unit variable is read first.
      {{"--ensure-time", "--report-time"},
       {{"GILD_TEST_TIME_INTEGRATION", "9"}, {"GILD_TEST_TIME_UNIT", "9,x"}},
       "Duration value in variable GILD_TEST_TIME_UNIT is expected to be a number, but got x"},
      {{}, {{"GILD_SHUFFLE_SEED", "abc"}}, "GILD_SHUFFLE_SEED is `abc`, should be a number."},
      {{}, {{"GILD_SHUFFLE_SEED", ""}}, "GILD_SHUFFLE_SEED is ``, should be a number."},
      {{"--shuffle"}, {{"GILD_SHUFFLE_SEED", "-3"}}, "GILD_SHUFFLE_SEED is `-3`, should be a number."},
      {{},
       {{"GILD_SHUFFLE_SEED", "18446744073709551616"}},
       "GILD_SHUFFLE_SEED is `18446744073709551616`, should be a number."},
      // A bad value stops before later usage errors are looked for.
      {{"--report-time", "--ignored", "--include-ignored", "--color=purple"},
       {{"GILD_TEST_TIME_UNIT", "5"}},
       "Duration variable GILD_TEST_TIME_UNIT expected to have 2 numbers separated by comma, but got 5"},
  };
  // The macro is not defined in the sources here, so the build has to supply the project root as a
  // string literal.
  const std::string source_dir = GILD_SOURCE_DIR;
  for (const MessageCase& c : cases) {
    // Put in front of each row's own arguments, with the gate opened below by with_gate. Without
    // both, --report-time would be a usage error and its variables would not be read.
    Args args{"-Zunstable-options"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const CommandLineOutcome outcome = parse(args, with_gate(c.env));
    SCOPED_TRACE(joined(args));
    // The position is read only after this assertion, as only an environment error is expected to
    // carry a useful one.
    ASSERT_EQ(kind_name(outcome.kind), "EnvironmentError") << outcome.message;
    EXPECT_EQ(outcome.message, c.message);
    EXPECT_EQ(outcome.output, "");

    // The position is the parser's own check, relative to the project root.
    ASSERT_EQ(std::string(outcome.where.file_name()), "runner/options/options.cpp");
    // The reported name is relative, so the root goes in front of it. The source tree must be
    // present where the test runs.
    std::ifstream source(source_dir + "/" + outcome.where.file_name());
    std::string line;
    for (std::uint_least32_t n = 0; n < outcome.where.line() && std::getline(source, line); ++n) {
    }
    // The reported line must contain the call itself. Renaming that function in the parser, or
    // breaking the call so that its name stands on another line than the reported one, makes this
    // fail.
    EXPECT_NE(line.find("environment_error("), std::string::npos)
        << "line " << outcome.where.line() << ": " << line;
  }
}

TEST(ParseCommandLine, UsageErrorsComeBeforeBadEnvironmentValuesOfLaterSteps) {
  // Has no comma, so it fails as soon as it is read. Whether the outcome is a usage or an
  // environment error therefore tells how far the parser got.
  const Env bad_unit = {{"GILD_TEST_TIME_UNIT", "5"}};
  // The gate variable is missing, so -Z is refused before the time variables are looked at.
  EXPECT_EQ(kind_name(parse({"-Zunstable-options", "--report-time"}, bad_unit).kind), "UsageError");
  EXPECT_EQ(parse({"-Zunstable-options", "--report-time"}, bad_unit).message,
            "the option `Z` is not accepted by this build; set GILD_ALLOW_UNSTABLE to allow it");
  // With the gate open the same bad value is reached. The unstable option stands before -Z and is
  // still accepted, so the place of -Z among the arguments does not matter.
  EXPECT_EQ(
      parse({"--force-run-in-process", "-Zunstable-options", "--report-time"}, with_gate(bad_unit)).kind,
      Kind::EnvironmentError);
}

}  // namespace
