/*
 * Checks how a shard is read from environment variables and how a selection of tests is dealt
 * among the shards. The reading tests wrap a small map in a lookup, pass it to
 * gild::read_shard_plan or gild::add_engine_variables, and compare the outcome as text. The
 * dealing tests hold gild::keep_shard_share to one rule, that the entry at a position belongs to
 * shard position % total, with written cases, with all small sizes and with random totals up to
 * the largest std::size_t. Entries only view their names, so a test must keep its list of names
 * for as long as its entries.
 */
#include "options/shard.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <limits>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "options/selection.hpp"
#include "options/session_settings.hpp"
#include "options/variables.hpp"

namespace {

using gild::RunSettings;
using gild::RunStop;
using gild::ShardPlan;
using gild::TestEntry;
using Env = std::map<std::string, std::string>;
using Names = std::vector<std::string>;

// Refers to the map, which must outlive the lookup. A variable set to nothing comes back as an
// empty string and not as missing; the readers treat the two differently, for instance for a shard
// total.
gild::EnvLookup lookup(const Env& env) {
  return [&env](std::string_view name) -> std::optional<std::string> {
    const auto found = env.find(std::string(name));
    if (found == env.end()) return std::nullopt;
    return found->second;
  };
}

// Writes the index, which counts from 0, before the total. The status file is shown with the
// variable that named it, so a case can tell the GILD_ file from the TEST_ one.
std::string plan_text(const std::optional<ShardPlan>& plan) {
  if (!plan) return "unsharded";
  return std::to_string(plan->index) + "/" + std::to_string(plan->total) +
         " status=" + (plan->status_file ? gild::result_file_text(*plan->status_file) : "none");
}

// A bad shard value stops the session as the main thread's failure, raised
// at the line of the settings that consulted the shard's variables.
void expect_raised_by_the_settings(const RunStop& stop) {
  // A failed assertion leaves only this helper; the calling test goes on with its next case.
  ASSERT_TRUE(stop.raised_at);
  // The file name recorded by the compiler has to be the path relative to the source root, since
  // that same path is appended to GILD_SOURCE_DIR to open the file.
  ASSERT_EQ(std::string(stop.raised_at->file_name()), "runner/options/session_settings.cpp");
  std::ifstream source(std::string(GILD_SOURCE_DIR) + "/runner/options/session_settings.cpp");
  std::string line;
  // Reads as many lines as the recorded number, which counts from 1, so that the wanted line is
  // the one left in the variable. The count is tested before reading, so no further line replaces
  // it. If the file cannot be opened, the text stays empty and the check below fails.
  for (std::uint_least32_t n = 0; n < stop.raised_at->line() && std::getline(source, line); ++n) {
  }
  EXPECT_NE(line.find("environment_stop("), std::string::npos)
      << "line " << stop.raised_at->line() << ": " << line;
}

TEST(ReadShardPlan, PairsAndTheirStatusFiles) {
  struct Case {
    Env env;
    std::string expected;
  };
  // A status file alone does not make a run sharded. Numbers may carry a plus sign or leading
  // zeros, so "+4" and "003" give 3/4. A status file is taken only from the family whose pair is
  // used: with a TEST_ pair, GILD_SHARD_STATUS_FILE is passed over.
  const std::vector<Case> cases = {
      {{}, "unsharded"},
      {{{"GILD_SHARD_STATUS_FILE", "/s"}, {"TEST_SHARD_STATUS_FILE", "/t"}}, "unsharded"},
      {{{"GILD_TOTAL_SHARDS", "3"}, {"GILD_SHARD_INDEX", "2"}}, "2/3 status=none"},
      {{{"GILD_TOTAL_SHARDS", "1"}, {"GILD_SHARD_INDEX", "0"}, {"GILD_SHARD_STATUS_FILE", "/s"}},
       "0/1 status=GILD_SHARD_STATUS_FILE /s"},
      {{{"GILD_TOTAL_SHARDS", "+4"}, {"GILD_SHARD_INDEX", "003"}}, "3/4 status=none"},
      {{{"TEST_TOTAL_SHARDS", "5"}, {"TEST_SHARD_INDEX", "0"}, {"TEST_SHARD_STATUS_FILE", "/t"}},
       "0/5 status=TEST_SHARD_STATUS_FILE /t"},
      // The GILD_ pair wins, with its own status file; Bazel's values are not looked at.
      {{{"GILD_TOTAL_SHARDS", "2"},
        {"GILD_SHARD_INDEX", "1"},
        {"TEST_TOTAL_SHARDS", "x"},
        {"TEST_SHARD_INDEX", "9"},
        {"TEST_SHARD_STATUS_FILE", "/t"}},
       "1/2 status=none"},
      {{{"TEST_TOTAL_SHARDS", "2"}, {"TEST_SHARD_INDEX", "1"}, {"GILD_SHARD_STATUS_FILE", "/s"}},
       "1/2 status=none"},
      // An empty status file name asks for nothing.
      {{{"GILD_TOTAL_SHARDS", "2"}, {"GILD_SHARD_INDEX", "1"}, {"GILD_SHARD_STATUS_FILE", ""}},
       "1/2 status=none"},
  };
  for (const Case& c : cases) {
    const auto plan = gild::read_shard_plan(lookup(c.env));
    // There are two layers here: the outer value says that reading succeeded, and the plan inside
    // may still be absent, which is the unsharded case.
    ASSERT_TRUE(plan.has_value()) << c.expected << ": " << plan.error().text;
    EXPECT_EQ(plan_text(*plan), c.expected);
  }
}

TEST(ReadShardPlan, BadValuesNameTheVariableAndItsValue) {
  struct Case {
    Env env;
    std::string message;
  };
  // Both halves must be there before either is read as a number. An empty total counts as set and
  // is then no number. 18446744073709551616 is 2 to the 64th, one more than 64 bits can hold, and
  // is refused instead of wrapping to 0. An index equal to the total is already too large, because
  // indexes end at total - 1.
  const std::vector<Case> cases = {
      {{{"GILD_SHARD_INDEX", "0"}}, "GILD_SHARD_INDEX is set but GILD_TOTAL_SHARDS is not."},
      {{{"GILD_TOTAL_SHARDS", "2"}}, "GILD_TOTAL_SHARDS is set but GILD_SHARD_INDEX is not."},
      {{{"TEST_SHARD_INDEX", "0"}}, "TEST_SHARD_INDEX is set but TEST_TOTAL_SHARDS is not."},
      {{{"TEST_TOTAL_SHARDS", "2"}}, "TEST_TOTAL_SHARDS is set but TEST_SHARD_INDEX is not."},
      // Half a GILD_ pair is an error even when Bazel's pair is whole.
      {{{"GILD_TOTAL_SHARDS", "2"}, {"TEST_TOTAL_SHARDS", "2"}, {"TEST_SHARD_INDEX", "0"}},
       "GILD_TOTAL_SHARDS is set but GILD_SHARD_INDEX is not."},
      {{{"GILD_TOTAL_SHARDS", "x"}, {"GILD_SHARD_INDEX", "0"}},
       "GILD_TOTAL_SHARDS is `x`, should be a number."},
      {{{"GILD_TOTAL_SHARDS", ""}, {"GILD_SHARD_INDEX", "0"}},
       "GILD_TOTAL_SHARDS is ``, should be a number."},
      {{{"GILD_TOTAL_SHARDS", " 2"}, {"GILD_SHARD_INDEX", "0"}},
       "GILD_TOTAL_SHARDS is ` 2`, should be a number."},
      {{{"GILD_TOTAL_SHARDS", "18446744073709551616"}, {"GILD_SHARD_INDEX", "0"}},
       "GILD_TOTAL_SHARDS is `18446744073709551616`, should be a number."},
      {{{"GILD_TOTAL_SHARDS", "0"}, {"GILD_SHARD_INDEX", "0"}},
       "GILD_TOTAL_SHARDS is `0`, should be at least 1."},
      {{{"GILD_TOTAL_SHARDS", "3"}, {"GILD_SHARD_INDEX", "-1"}},
       "GILD_SHARD_INDEX is `-1`, should be a number."},
      {{{"GILD_TOTAL_SHARDS", "3"}, {"GILD_SHARD_INDEX", "3"}},
       "GILD_SHARD_INDEX is `3`, should be below GILD_TOTAL_SHARDS (3)."},
      {{{"TEST_TOTAL_SHARDS", "+2"}, {"TEST_SHARD_INDEX", "17"}},
       "TEST_SHARD_INDEX is `17`, should be below TEST_TOTAL_SHARDS (2)."},
      // The total is judged first.
      {{{"GILD_TOTAL_SHARDS", "0"}, {"GILD_SHARD_INDEX", "x"}},
       "GILD_TOTAL_SHARDS is `0`, should be at least 1."},
  };
  for (const Case& c : cases) {
    const auto plan = gild::read_shard_plan(lookup(c.env));
    ASSERT_FALSE(plan.has_value()) << c.message;
    EXPECT_EQ(plan.error().text, c.message);
    // The same environment goes through the settings as well: the message must arrive unchanged,
    // now with the place where it was raised.
    const auto added = gild::add_engine_variables(RunSettings{}, lookup(c.env));
    ASSERT_FALSE(added.has_value()) << c.message;
    EXPECT_EQ(added.error().text, c.message);
    expect_raised_by_the_settings(added.error());
  }
}

void noop() {}

// The entries view the names: `names` must outlive them.
std::vector<TestEntry> rows(const Names& names) {
  std::vector<TestEntry> entries;
  // Has to be a reference: with a copy, each entry would view a string that is gone after its turn
  // of the loop.
  for (const std::string& name : names) {
    TestEntry entry;
    entry.name = name;
    entry.run = gild::test<noop>();
    entries.push_back(entry);
  }
  return entries;
}

Names names_of(const std::vector<TestEntry>& entries) {
  Names names;
  for (const TestEntry& entry : entries) names.emplace_back(entry.name);
  return names;
}

TEST(KeepShardShare, DealsPositionsRoundRobin) {
  const Names all = {"a", "b", "c", "d", "e", "f", "g"};
  struct Case {
    std::size_t index, total;
    Names kept;
  };
  // With seven names and a total of 3, shard 0 gets positions 0, 3 and 6, which are a, d and g.
  // With more shards than names the later ones stay empty: shard 8 of 9 has no position to take.
  const std::vector<Case> cases = {
      {0, 1, all},   {0, 3, {"a", "d", "g"}}, {1, 3, {"b", "e"}}, {2, 3, {"c", "f"}},
      {6, 7, {"g"}}, {5, 9, {"f"}},           {8, 9, {}},
  };
  for (const Case& c : cases) {
    const std::vector<TestEntry> entries = rows(all);
    std::vector<TestEntry> selection = entries;
    // Cuts the vector down in place, so each case builds its own.
    gild::keep_shard_share(selection, ShardPlan{c.index, c.total, std::nullopt});
    EXPECT_EQ(names_of(selection), c.kept) << c.index << "/" << c.total;
  }
}

TEST(KeepShardShare, EverySizeSplitsIntoDisjointSharesThatMakeTheWhole) {
  Names all;
  // The list of names grows by one at the end of each turn, so at this point it holds exactly as
  // many names as size says, starting with none.
  for (std::size_t size = 0; size <= 12; ++size) {
    for (std::size_t total = 1; total <= 6; ++total) {
      Names joined;
      for (std::size_t index = 0; index < total; ++index) {
        std::vector<TestEntry> selection = rows(all);
        gild::keep_shard_share(selection, ShardPlan{index, total, std::nullopt});
        // For 7 entries in 3 shards the division gives 2 with a remainder of 1, so shard 0 has 3
        // entries and the other two have 2 each.
        const Names share = names_of(selection);
        // Shares differ in size by at most one, the earlier shards taking the rest.
        EXPECT_EQ(share.size(), size / total + (index < size % total ? 1 : 0))
            << size << " " << index << "/" << total;
        joined.insert(joined.end(), share.begin(), share.end());
      }
      // A set drops repeats, so it is smaller than the joined list if some entry was dealt twice.
      // Comparing it with all names then finds the entries that were dealt to no shard.
      std::set<std::string> distinct(joined.begin(), joined.end());
      EXPECT_EQ(distinct.size(), joined.size())
          << "an entry in two shards, size " << size << " total " << total;
      EXPECT_EQ(distinct, std::set<std::string>(all.begin(), all.end())) << size << " " << total;
    }
    all.push_back("case" + std::to_string(size));
  }
}

// Totals that make position + total wrap around, and a few ordinary ones.
std::size_t random_total(std::mt19937_64& random) {
  constexpr std::size_t largest = std::numeric_limits<std::size_t>::max();
  // A total of 0 must not come out, as it is used as a divisor. The first kind lies within 399 of
  // the largest value, so adding a position of up to 299 can overflow. The second is a power of
  // two from 2^56 to 2^63, or one off it. The third may be any number, with 0 raised to 1. The
  // last two are small enough that shards hold several entries.
  switch (random() % 5) {
    case 0: return largest - random() % 400;
    case 1: return (std::size_t{1} << (63 - random() % 8)) + random() % 3 - 1;
    case 2: return std::max<std::size_t>(random(), 1);
    case 3: return 1 + random() % 400;
    default: return 1 + random() % 7;
  }
}

// The shards that hold an entry and where each position went; fails the
// test on a position dealt to a shard other than position % total.
std::vector<std::size_t> deal(std::size_t size, std::size_t total, std::size_t index, Names& all) {
  // Built anew for each shard, because dealing cuts the vector down.
  std::vector<TestEntry> selection = rows(all);
  gild::keep_shard_share(selection, ShardPlan{index, total, std::nullopt});
  std::vector<std::size_t> positions;
  for (const TestEntry& entry : selection) {
    // The names are the positions written as decimal numbers, so an entry's place in the table can
    // be read back from its name after dealing.
    const std::size_t position = std::stoul(std::string(entry.name));
    EXPECT_EQ(position % total, index) << "position " << position << " of " << size;
    positions.push_back(position);
  }
  return positions;
}

TEST(KeepShardShare, EveryPositionLandsInExactlyOneShardForRandomTotalsUpToTheLargest) {
  // The seed is fixed, so a failing round comes up again on the next run.
  std::mt19937_64 random(20240616);
  constexpr std::size_t largest = std::numeric_limits<std::size_t>::max();
  for (int round = 0; round < 400; ++round) {
    // Sizes run from 0 to 299; an empty table is among the possible inputs.
    const std::size_t size = random() % 300;
    const std::size_t total = random_total(random);
    Names all;
    for (std::size_t position = 0; position < size; ++position) all.push_back(std::to_string(position));

    // Only the shards below min(size, total) can hold anything; each of them
    // gets its positions in order, and together they hold each one once.
    std::vector<int> times_dealt(size, 0);
    const std::size_t holding = std::min(size, total);
    for (std::size_t index = 0; index < holding; ++index) {
      const std::vector<std::size_t> share = deal(size, total, index, all);
      EXPECT_TRUE(std::is_sorted(share.begin(), share.end())) << index << "/" << total;
      // The index is below size here, so the subtraction cannot go under zero. For size 20, total
      // 6 and index 1 this is 18 / 6 + 1 = 4, the positions 1, 7, 13 and 19. The sum position +
      // total does not occur in it, so it holds for the largest totals too.
      EXPECT_EQ(share.size(), (size - index - 1) / total + 1) << index << "/" << total;
      for (const std::size_t position : share) ++times_dealt[position];
    }
    // A 0 among the counts is a position that no shard took, and a 2 is one dealt twice.
    EXPECT_EQ(times_dealt, std::vector<int>(size, 1)) << "size " << size << " total " << total;

    // The rest hold nothing: the first of them, the last and one between.
    if (holding < total) {
      // In this branch total is larger than holding, so the divisor is not zero and the random
      // index stays between holding and total - 1.
      for (const std::size_t index : {holding, total - 1, holding + random() % (total - holding)}) {
        EXPECT_EQ(deal(size, total, index, all), std::vector<std::size_t>()) << index << "/" << total;
      }
    }
  }
  // The pair that dealt six entries, with duplicates, out of twenty.
  Names twenty;
  for (std::size_t position = 0; position < 20; ++position) twenty.push_back(std::to_string(position));
  // With a total this large each shard has at most one position: shard 5 gets position 5 alone,
  // and the last shard gets none.
  EXPECT_EQ(deal(20, largest, 5, twenty), std::vector<std::size_t>{5});
  EXPECT_EQ(deal(20, largest, largest - 1, twenty), std::vector<std::size_t>());
}

TEST(SelectEntries, ShardsDealTheSelectionAfterEveryOtherStep) {
  const Names table = {"a1", "a2", "b1", "a3", "a4", "a5", "x"};
  std::vector<TestEntry> entries = rows(table);
  // The flags are set after the rows are built, by position in the table above.
  entries[1].ignore = true;  // a2
  entries[4].ignore = true;  // a4
  struct Case {
    Names filters;
    gild::IgnoredMode mode;
    std::size_t index, total;
    Names selected;
  };
  // Dealing has to come last. If the whole table were dealt first, shard 0 of 2 would hold a1, b1,
  // a4 and x, and the filter would leave a1 and a4 instead of a1, a3 and a5. In the last case
  // nothing is filtered, so shard 2 of 3 has positions 2 and 5, which are b1 and a5.
  const std::vector<Case> cases = {
      // The filter leaves a1 a2 a3 a4 a5: positions count within that.
      {{"a"}, gild::IgnoredMode::Exclude, 0, 2, {"a1", "a3", "a5"}},
      {{"a"}, gild::IgnoredMode::Exclude, 1, 2, {"a2", "a4"}},
      // Only the ignored a2 a4 are left before dealing.
      {{"a"}, gild::IgnoredMode::Only, 1, 2, {"a4"}},
      {{}, gild::IgnoredMode::Include, 2, 3, {"b1", "a5"}},
  };
  for (const Case& c : cases) {
    RunSettings settings;
    settings.filters = c.filters;
    settings.ignored_mode = c.mode;
    settings.shard = ShardPlan{c.index, c.total, std::nullopt};
    const std::vector<TestEntry> selected = gild::select_entries(settings, entries);
    EXPECT_EQ(names_of(selected), c.selected) << c.index << "/" << c.total;
  }
  // Ignored entries keep their flag in their shard, so each shard reports them.
  RunSettings settings;
  // No filter is set, so the positions are those of the table: 1, 3 and 5. Of these only a2 was
  // flagged.
  settings.shard = ShardPlan{1, 2, std::nullopt};
  const std::vector<TestEntry> selected = gild::select_entries(settings, entries);
  ASSERT_EQ(names_of(selected), (Names{"a2", "a3", "a5"}));
  EXPECT_TRUE(selected[0].ignore);
  EXPECT_FALSE(selected[1].ignore);
}

// Puts the fields these tests look at on one line. Each filter has its own brackets, so two
// filters "a" and "b" cannot be mistaken for one filter "ab".
std::string settings_text(const RunSettings& s) {
  std::string text = "filters=";
  for (const std::string& filter : s.filters) text += "[" + filter + "]";
  // Appended piece by piece: g++ 12 at -O3 misreads "[" + std::string&& as an
  // overflowing copy (-Wstringop-overflow).
  const auto file_text = [](const std::optional<gild::ResultFile>& file) {
    if (!file) return std::string("none");
    std::string bracketed = "[";
    bracketed += gild::result_file_text(*file);
    bracketed += ']';
    return bracketed;
  };
  text += " junit=" + file_text(s.junit_file);
  text += " warnings=" + file_text(s.warnings_file);
  text += " premature=" + file_text(s.premature_exit_file);
  text += " shard=" + plan_text(s.shard);
  return text;
}

TEST(AddEngineVariables, ResultFilesAndTheTestFilter) {
  struct Case {
    Names filters;  // from the command line
    Env env;
    std::string expected;
  };
  // A variable set to nothing counts as unset for the files and the filter: with GILD_JUNIT_FILE
  // empty, XML_OUTPUT_FILE is used. The shard numbers are stricter, where an empty total is an
  // error. Each file is shown with the variable it came from, which tells the winner when both
  // name one.
  const std::vector<Case> cases = {
      {{}, {}, "filters= junit=none warnings=none premature=none shard=unsharded"},
      {{},
       {{"XML_OUTPUT_FILE", "/o/test.xml"}},
       "filters= junit=[XML_OUTPUT_FILE /o/test.xml] warnings=none premature=none shard=unsharded"},
      {{},
       {{"GILD_JUNIT_FILE", "g.xml"}, {"XML_OUTPUT_FILE", "/o/test.xml"}},
       "filters= junit=[GILD_JUNIT_FILE g.xml] warnings=none premature=none shard=unsharded"},
      {{},
       {{"GILD_JUNIT_FILE", ""}, {"XML_OUTPUT_FILE", "/o/test.xml"}},
       "filters= junit=[XML_OUTPUT_FILE /o/test.xml] warnings=none premature=none shard=unsharded"},
      {{}, {{"XML_OUTPUT_FILE", ""}}, "filters= junit=none warnings=none premature=none shard=unsharded"},
      {{},
       {{"TEST_WARNINGS_OUTPUT_FILE", "/o/warnings"}},
       "filters= junit=none warnings=[TEST_WARNINGS_OUTPUT_FILE /o/warnings] premature=none "
       "shard=unsharded"},
      {{},
       {{"TESTBRIDGE_TEST_ONLY", "golden_s"}},
       "filters=[golden_s] junit=none warnings=none premature=none shard=unsharded"},
      {{},
       {{"TEST_PREMATURE_EXIT_FILE", "/o/premature"}},
       "filters= junit=none warnings=none premature=[TEST_PREMATURE_EXIT_FILE /o/premature] shard=unsharded"},
      {{},
       {{"TEST_PREMATURE_EXIT_FILE", ""}},
       "filters= junit=none warnings=none premature=none shard=unsharded"},
      {{},
       {{"TESTBRIDGE_TEST_ONLY", ""}},
       "filters= junit=none warnings=none premature=none shard=unsharded"},
      // The command line's filters win over the engine's.
      {{"a", "b"},
       {{"TESTBRIDGE_TEST_ONLY", "golden_s"}},
       "filters=[a][b] junit=none warnings=none premature=none shard=unsharded"},
      {{},
       {{"TEST_TOTAL_SHARDS", "3"}, {"TEST_SHARD_INDEX", "1"}, {"TEST_SHARD_STATUS_FILE", "/o/status"}},
       "filters= junit=none warnings=none premature=none shard=1/3 status=TEST_SHARD_STATUS_FILE /o/status"},
  };
  for (const Case& c : cases) {
    RunSettings settings;
    settings.filters = c.filters;
    const auto added = gild::add_engine_variables(settings, lookup(c.env));
    ASSERT_TRUE(added.has_value()) << added.error().text;
    // The outcome is read from the returned settings, not from the ones passed in.
    EXPECT_EQ(settings_text(*added), c.expected);
  }
}

TEST(AddEngineVariables, ABadShardValueIsTheProblem) {
  // The report file is well formed, but one bad shard value is enough for the whole call to return
  // an error and no settings.
  const Env env = {
      {"TEST_TOTAL_SHARDS", "two"}, {"TEST_SHARD_INDEX", "0"}, {"XML_OUTPUT_FILE", "/o/test.xml"}};
  const auto added = gild::add_engine_variables(RunSettings{}, lookup(env));
  ASSERT_FALSE(added.has_value());
  EXPECT_EQ(added.error().text, "TEST_TOTAL_SHARDS is `two`, should be a number.");
}

TEST(AddEngineVariablesDeathTest, ABadValueFailsOnTheMainThread) {
  const Env env = {{"GILD_TOTAL_SHARDS", "3"}, {"GILD_SHARD_INDEX", "5"}};
  const auto added = gild::add_engine_variables(RunSettings{}, lookup(env));
  ASSERT_FALSE(added.has_value());
  // The call ends the process, so gtest runs it in a child and checks the exit code, 101, and the
  // error output there. The pattern leaves the thread's number and the line and column open, so
  // edits to the settings source do not break it.
  EXPECT_EXIT((void)gild::stop_run(added.error()), testing::ExitedWithCode(101),
              "thread 'main' \\([0-9]+\\) failed at runner/options/session_settings\\.cpp:[0-9]+:[0-9]+:\n"
              "GILD_SHARD_INDEX is `5`, should be below GILD_TOTAL_SHARDS \\(3\\)\\.\n");
}

}  // namespace
