// Each row of the variable table reads its own values: what a good value
// means, and the text a bad one stops with, which names the variable.
#include "options/variables.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <variant>

namespace {

using namespace std::chrono_literals;

// The meaning as text, so that one table holds every type.
std::string meaning_text(const gild::VariableValue& value) {
  // std::visit picks the overload by the type the variant holds, so the printed form also shows
  // which type a row produced: a number prints bare, a string in single quotes, which keeps an
  // empty string visible.
  struct Text {
    std::string operator()(bool on) const { return on ? "on" : "off"; }
    std::string operator()(std::uint64_t number) const { return std::to_string(number); }
    std::string operator()(const std::string& text) const { return "'" + text + "'"; }
    std::string operator()(const gild::ThresholdPair& pair) const {
      return std::to_string(pair.warn.count()) + "ns," + std::to_string(pair.critical.count()) + "ns";
    }
    std::string operator()(gild::Duration limit) const { return std::to_string(limit.count()) + "ns"; }
    std::string operator()(gild::Isolation isolation) const {
      return isolation == gild::Isolation::Process ? "process" : "thread";
    }
    std::string operator()(const gild::IsolatedCase& request) const { return "case " + request.name; }
    std::string operator()(const gild::TagExpression& expression) const {
      std::string text;
      for (const auto& terms : expression.alternatives()) {
        // The text is empty only before the first alternative, so " or " lands between
        // alternatives and not in front. "[a][b],~[c]" becomes "<a><b>", then " or ", then "~<c>".
        // The angle brackets differ from the input's square ones, so an echo of the input would
        // not pass.
        text += text.empty() ? "" : " or ";
        // The std::string around "<" is needed: without it the expression would add two character
        // pointers, which does not compile.
        for (const auto& term : terms) text += (term.negated ? "~" : "") + std::string("<") + term.tag + ">";
      }
      return text;
    }
  };
  return std::visit(Text{}, value);
}

// "unset", the meaning, or "bad: <text>".
std::string read(std::string_view name, std::string_view value) {
  const gild::VariableRow& row = gild::variable_row(name);
  // The result has two layers: the outer one fails for a bad value, the inner one is empty when
  // the value counts as unset. That is why the meaning below takes two dereferences.
  const auto read = row.parse(name, value);
  if (!read) return "bad: " + read.error().text;
  if (!*read) return "unset";
  return meaning_text(**read);
}

TEST(VariableTable, EachRowReadsItsValuesAndGivesABadOneItsText) {
  // Rows differ on the same input. "0" turns GILD_ALLOW_UNSTABLE on but GILD_NOCAPTURE off, and an
  // empty value is unset for GILD_JUNIT_FILE but an empty string for TERM. A GILD_MIN_STACK that
  // is no number gives 2097152 instead of an error, and "3,2" fails because the warn time 3
  // exceeds the critical time 2.
  const struct {
    std::string_view name;
    std::string_view value;
    std::string_view read;
  } rows[] = {
      {"GILD_ALLOW_UNSTABLE", "0", "on"},
      {"GILD_NOCAPTURE", "0", "off"},
      {"GILD_NOCAPTURE", "", "on"},
      {"GILD_BACKTRACE", "full", "on"},
      {"GILD_SHUFFLE_SEED", "+7", "7"},
      {"GILD_SHUFFLE_SEED", "x", "bad: GILD_SHUFFLE_SEED is `x`, should be a number."},
      {"GILD_TEST_TIME_UNIT", "1,2", "1000000ns,2000000ns"},
      {"GILD_TEST_TIME_UNIT", "3,2",
       "bad: Test execution warn time should be less or equal to the critical time"},
      {"GILD_TEST_THREADS", "4", "4"},
      {"GILD_TEST_THREADS", "0", "bad: GILD_TEST_THREADS is `0`, should be a positive integer."},
      {"GILD_MIN_STACK", "65536", "65536"},
      {"GILD_MIN_STACK", "lots", "2097152"},
      {"GILD_ISOLATION", "process", "process"},
      {"GILD_ISOLATION", "fork", "bad: GILD_ISOLATION is `fork`, should be `process` or `thread`."},
      {"GILD_CASE_TIMEOUT", "0.5", "500000000ns"},
      {"GILD_CASE_TIMEOUT", "-1",
       "bad: GILD_CASE_TIMEOUT is `-1`, should be a positive number of seconds (for example 2 or 0.5)."},
      {"GILD_ISOLATED_CASE", "r3:b:4:/tmp:name", "case name"},
      {"GILD_ISOLATED_CASE", "r3", "bad: GILD_ISOLATED_CASE is `r3`, not a case"},
      {"GILD_TOTAL_SHARDS", "0", "bad: GILD_TOTAL_SHARDS is `0`, should be at least 1."},
      {"TEST_SHARD_INDEX", "0", "0"},
      {"TEST_SHARD_INDEX", "one", "bad: TEST_SHARD_INDEX is `one`, should be a number."},
      {"GILD_JUNIT_FILE", "", "unset"},
      {"XML_OUTPUT_FILE", "out.xml", "'out.xml'"},
      {"TESTBRIDGE_TEST_ONLY", "", "unset"},
      {"TERM", "", "''"},
      {"GILD_TAGS", "[a][b],~[c]", "<a><b> or ~<c>"},
      {"GILD_TAGS", "", "unset"},
      {"GILD_TAGS", "a",
       "bad: GILD_TAGS is `a`, should be tags in brackets: `[a][b]` for both, `[a],[b]` for either, `~[a]` "
       "for without."},
  };
  for (const auto& row : rows) {
    // The streamed name and value tell which row failed, as all rows share this one expectation.
    EXPECT_EQ(read(row.name, row.value), row.read) << row.name << "=" << row.value;
  }
}

TEST(VariableTable, ReadVariableGivesTheRowsTypeOrNothingWhenUnset) {
  // std::less<> lets find() take the string_view directly, without building a std::string for each
  // lookup.
  const std::map<std::string, std::string, std::less<>> values{{"GILD_TEST_THREADS", "3"}, {"TERM", "dumb"}};
  const gild::EnvLookup env = [&](std::string_view name) -> std::optional<std::string> {
    const auto found = values.find(name);
    if (found == values.end()) return std::nullopt;
    return found->second;
  };
  EXPECT_EQ(gild::read_variable<std::uint64_t>(env, "GILD_TEST_THREADS").value(), 3u);
  EXPECT_EQ(gild::read_variable<std::string>(env, "TERM").value(), "dumb");
  // The name is missing from the map, so the read succeeds with an empty optional. value() unwraps
  // only the outer layer, which is why the result compares with nullopt.
  EXPECT_EQ(gild::read_variable<gild::Isolation>(env, "GILD_ISOLATION").value(), std::nullopt);
}

TEST(VariableTableDeathTest, ReadingAValueAsAnotherTypeIsAProgrammingError) {
  // Answers "3" to every name. That is a good thread count, so the exit comes from asking for a
  // std::string where the row gives a number, not from a bad value.
  const gild::EnvLookup env = [](std::string_view) -> std::optional<std::string> { return "3"; };
  EXPECT_EXIT((void)gild::read_variable<std::string>(env, "GILD_TEST_THREADS"), testing::ExitedWithCode(101),
              "internal error: the runner reads GILD_TEST_THREADS as another type than its row gives");
}

}  // namespace
