/*
 * Copies a fixed list of environment variables once and answers lookups from the copy. take goes
 * through variable_names in order and stores an entry for set and unset names alike; value
 * searches those entries, and lookup wraps it as an EnvLookup. A variable therefore has to be in
 * the list before code can ask a snapshot for it.
 */
#include "environment.hpp"

#include <cstdlib>

#include "failure_report.hpp"
#include "gild/text.hpp"

namespace gild {
namespace {

// The runner's own variables, then what test engines and the terminal tell it.
constexpr std::string_view variable_names[] = {
    // Command line fallbacks and switches.
    "GILD_ALLOW_UNSTABLE",
    "GILD_NOCAPTURE",
    "GILD_SHUFFLE",
    "GILD_SHUFFLE_SEED",
    "GILD_TEST_TIME_UNIT",
    "GILD_TEST_TIME_INTEGRATION",
    "GILD_TEST_TIME_DOCEXAMPLE",
    "GILD_TEST_THREADS",
    // How a case runs and how its failure reads.
    "GILD_MIN_STACK",
    "GILD_BACKTRACE",
    "GILD_ISOLATION",
    "GILD_CASE_TIMEOUT",
    "GILD_ISOLATED_CASE",
    // Test engines: shards, result files, a name filter.
    "GILD_TOTAL_SHARDS",
    "GILD_SHARD_INDEX",
    "GILD_SHARD_STATUS_FILE",
    "TEST_TOTAL_SHARDS",
    "TEST_SHARD_INDEX",
    "TEST_SHARD_STATUS_FILE",
    "GILD_JUNIT_FILE",
    "XML_OUTPUT_FILE",
    "TEST_WARNINGS_OUTPUT_FILE",
    "TEST_PREMATURE_EXIT_FILE",
    "TESTBRIDGE_TEST_ONLY",
    // The terminal's description, for colours.
    "TERM",
};

}  // namespace

// An empty value switches on too, as does "00"; unset and exactly "0" do not.
bool switched_on(const EnvLookup& env, std::string_view variable) {
  const std::optional<std::string> value = env(variable);
  return value.has_value() && *value != "0";
}

std::span<const std::string_view> runner_variable_names() { return variable_names; }

std::string non_utf8_variable_message(std::string_view name) {
  return "the value of " + std::string(name) + " is not valid UTF-8";
}

Expected<EnvironmentSnapshot, NonUtf8Variable> EnvironmentSnapshot::take(const RawLookup& read) {
  EnvironmentSnapshot snapshot;
  snapshot.values_.reserve(std::size(variable_names));
  for (const std::string_view name : variable_names) {
    // The name is copied to get a terminating zero, which a string_view does not promise; the copy
    // lives until the call has returned.
    const char* raw = read(std::string(name).c_str());
    if (raw == nullptr) {
      // Kept as an empty optional, so that value can tell an unset variable from an unlisted name.
      snapshot.values_.emplace_back(name, std::nullopt);
      continue;
    }
    // The name views a literal in variable_names, so it outlives the snapshot dropped here.
    if (!is_valid_utf8(raw)) return NonUtf8Variable{name};
    snapshot.values_.emplace_back(name, std::string(raw));
  }
  return snapshot;
}

Expected<EnvironmentSnapshot, NonUtf8Variable> EnvironmentSnapshot::take_from_process() {
  return take([](const char* name) -> const char* { return std::getenv(name); });
}

std::optional<std::string> EnvironmentSnapshot::value(std::string_view name) const {
  for (const auto& [known, value] : values_) {
    if (known == name) return value;
  }
  fail_on_main_thread("internal error: the runner reads " + std::string(name) +
                      ", which is missing from its list of variables");
}

EnvLookup EnvironmentSnapshot::lookup() const {
  // Captures this object's address: the snapshot must stay in place, not moved from or destroyed,
  // while the lookup is in use.
  return [this](std::string_view name) { return value(name); };
}

}  // namespace gild
