// The engine's variables and the shard plan: read_shard_plan and
// add_engine_variables give what the plain reference gives for any values,
// ask only for their own variables, accept only an index below the total,
// and name the variable (and its value, when that is what is wrong) in every
// refusal; keep_shard_share deals each position of a selection to exactly
// one shard, also for totals near 2^64 - 1.
//
// Input: two bytes saying which of the variables are set, a value for each
// one that is (a kind byte, then text with a length byte in front, or a
// number in decimal), a byte whose low bit gives the command line a filter,
// and two bytes for the size of the selection.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/checks/byte_reader.hpp"
#include "fuzz/checks/require.hpp"
#include "fuzz/checks/shard_reference.hpp"
#include "gild/gild.hpp"
#include "options/session_settings.hpp"
#include "options/shard.hpp"
#include "options/variables.hpp"

namespace {

using Environment = std::map<std::string, std::string, std::less<>>;

constexpr std::string_view variables[] = {
    "GILD_TOTAL_SHARDS",         "GILD_SHARD_INDEX",       "GILD_SHARD_STATUS_FILE",   "TEST_TOTAL_SHARDS",
    "TEST_SHARD_INDEX",          "TEST_SHARD_STATUS_FILE", "GILD_JUNIT_FILE",          "XML_OUTPUT_FILE",
    "TEST_WARNINGS_OUTPUT_FILE", "TESTBRIDGE_TEST_ONLY",   "TEST_PREMATURE_EXIT_FILE",
};
constexpr std::size_t shard_variable_count = 6;
constexpr std::uint64_t largest = std::numeric_limits<std::uint64_t>::max();
// Selections up to this size; enough to hold a share of several entries.
constexpr std::size_t largest_selection = 1024;
// Below this many shards with entries, every one of them is dealt.
constexpr std::uint64_t all_shards_below = 64;

// Text for a value: the shapes that matter for counts are made likely.
std::string value_text(fuzz::ByteReader& reader) {
  const std::uint8_t kind = reader.byte();
  std::string text;
  switch (kind % 4) {
    case 0: return std::string(reader.counted());
    case 1: text = std::to_string(reader.eight_bytes<std::uint64_t>()); break;
    case 2: text = std::to_string(largest - reader.byte()); break;
    default: text = std::to_string(reader.byte()); break;
  }
  if ((kind & 4) != 0) text.insert(0, "0");
  if ((kind & 8) != 0) text.insert(0, "+");
  return text;
}

Environment read_environment(fuzz::ByteReader& reader) {
  const unsigned set = reader.byte() | (unsigned{reader.byte()} << 8U);
  Environment env;
  for (std::size_t i = 0; i < std::size(variables); ++i) {
    if ((set & (1U << i)) != 0) env[std::string(variables[i])] = value_text(reader);
  }
  return env;
}

std::string describe(const Environment& env) {
  std::string text;
  for (const auto& [name, value] : env) text += name + "=" + fuzz::escaped(value) + " ";
  return text;
}

// An EnvLookup over the map that notes what is asked. Any bytes: the
// session's snapshot refuses values that are not UTF-8 before these
// functions run, but what they do must not rest on that.
struct Lookup {
  const Environment& env;
  std::vector<std::string> asked;

  gild::EnvLookup function() {
    return [this](std::string_view name) -> std::optional<std::string> {
      asked.emplace_back(name);
      const auto found = env.find(name);
      if (found == env.end()) return std::nullopt;
      return found->second;
    };
  }
};

void check_asked(const std::vector<std::string>& asked, std::size_t known, const std::string& context) {
  for (const std::string& name : asked) {
    if (std::find(variables, variables + known, name) == variables + known) {
      fuzz::require(false, "only the variables of the engine are read",
                    std::string(name).append(" for ").append(context));
    }
  }
}

void check_refusal(const gild::RunStop& problem, const fuzz::ReferenceShardPlan& expected,
                   const fuzz::VariableLookup& env, const std::string& context) {
  fuzz::require(!expected.refused_variable.empty(), "accepted values are not refused",
                problem.text + " for " + context);
  const std::string named = expected.refused_for_value ? expected.refused_variable + " is `" +
                                                             *env(expected.refused_variable) + "`, should be "
                                                       : expected.refused_variable + " is set but ";
  fuzz::require(problem.text.starts_with(named), "a refusal names the variable and its value",
                problem.text + " instead of " + named + "... for " + context);
}

// The shards worth looking at: the plan's own, its neighbours, the first, the
// last, and those around the end of the selection.
std::set<std::uint64_t> sample_shards(const gild::ShardPlan& plan, std::uint64_t size) {
  std::set<std::uint64_t> sample = {plan.index, 0, plan.total - 1};
  for (const std::uint64_t index : {plan.index - 1, plan.index + 1, size - 1, size, size + 1}) {
    if (index < plan.total) sample.insert(index);
  }
  return sample;
}

void no_op() {}

// Entries named by their positions: "0", "1", ...
const std::vector<gild::TestEntry>& numbered_entries() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> made;
    for (std::size_t position = 0; position < largest_selection; ++position) {
      made.push_back(std::to_string(position));
    }
    return made;
  }();
  static const std::vector<gild::TestEntry> entries = [] {
    std::vector<gild::TestEntry> made(largest_selection);
    for (std::size_t position = 0; position < largest_selection; ++position) {
      made[position].name = names[position];
      made[position].run = gild::test<no_op>();
    }
    return made;
  }();
  return entries;
}

std::string shard_text(std::uint64_t index, std::uint64_t total, const std::string& context) {
  return "shard " + std::to_string(index) + " of " + std::to_string(total) + " for " + context;
}

// The positions the shard keeps, each checked to be its own.
std::vector<std::uint64_t> dealt_positions(std::size_t size, std::uint64_t index, std::uint64_t total,
                                           const std::string& context) {
  const std::vector<gild::TestEntry>& entries = numbered_entries();
  std::vector<gild::TestEntry> selection(entries.begin(),
                                         entries.begin() + static_cast<std::ptrdiff_t>(size));
  gild::keep_shard_share(selection, gild::ShardPlan{index, total, std::nullopt});
  std::vector<std::uint64_t> positions;
  for (const gild::TestEntry& entry : selection) {
    positions.push_back(std::stoull(std::string(entry.name)));
    if (positions.back() % total != index) {
      fuzz::require(false, "a shard keeps only its own positions",
                    std::to_string(positions.back()) + " in " + shard_text(index, total, context));
    }
  }
  if (!std::is_sorted(positions.begin(), positions.end()) ||
      std::adjacent_find(positions.begin(), positions.end()) != positions.end()) {
    fuzz::require(false, "a share keeps the selection's order, each position once",
                  shard_text(index, total, context));
  }
  if (positions.size() != fuzz::share_size(size, index, total)) {
    fuzz::require(false, "a shard keeps all its positions",
                  std::to_string(positions.size()) + " in " + shard_text(index, total, context));
  }
  return positions;
}

void check_dealing(const gild::ShardPlan& plan, std::size_t size, const std::string& context) {
  for (const std::uint64_t index : sample_shards(plan, size)) {
    static_cast<void>(dealt_positions(size, index, plan.total, context));
  }
  // Shards from min(size, total) on hold nothing (checked in the sample);
  // when there are few below, they must hold the selection once together.
  const std::uint64_t holding = std::min<std::uint64_t>(size, plan.total);
  if (holding > all_shards_below) return;
  std::vector<int> times_dealt(size, 0);
  for (std::uint64_t index = 0; index < holding; ++index) {
    for (const std::uint64_t position : dealt_positions(size, index, plan.total, context)) {
      ++times_dealt[position];
    }
  }
  fuzz::require(std::all_of(times_dealt.begin(), times_dealt.end(), [](int times) { return times == 1; }),
                "every position is dealt to exactly one shard", context);
}

std::optional<std::string> non_empty(const fuzz::VariableLookup& env, std::string_view name) {
  std::optional<std::string> value = env(name);
  if (value && value->empty()) return std::nullopt;
  return value;
}

// The result file a variable names, unless it is unset or empty.
std::optional<gild::ResultFile> named_file(const fuzz::VariableLookup& env, std::string_view name) {
  std::optional<std::string> value = non_empty(env, name);
  if (!value) return std::nullopt;
  return gild::ResultFile{std::filesystem::path(std::move(*value)), name};
}

void check_engine_variables(const Environment& env, const fuzz::ReferenceShardPlan& expected,
                            const gild::Expected<std::optional<gild::ShardPlan>, gild::RunStop>& plan,
                            bool command_line_filter, const std::string& context) {
  gild::RunSettings settings;
  if (command_line_filter) settings.filters.emplace_back("from the command line");
  Lookup lookup{env, {}};
  const gild::EnvLookup function = lookup.function();
  const auto added = gild::add_engine_variables(settings, function);
  check_asked(lookup.asked, std::size(variables), context);
  fuzz::require(added.has_value() == plan.has_value(), "the engine variables fail exactly when the plan does",
                context);
  if (!added) {
    fuzz::require(added.error().text == plan.error().text, "the plan's refusal is the engine's",
                  added.error().text + " for " + context);
    return;
  }
  const bool same_plan =
      added->shard.has_value() == (*plan).has_value() &&
      (!added->shard || (added->shard->index == (*plan)->index && added->shard->total == (*plan)->total &&
                         added->shard->status_file == (*plan)->status_file));
  fuzz::require(same_plan && expected.sharded == added->shard.has_value(), "the settings hold the plan",
                context);

  std::optional<gild::ResultFile> junit = named_file(function, "GILD_JUNIT_FILE");
  if (!junit) junit = named_file(function, "XML_OUTPUT_FILE");
  fuzz::require(added->junit_file == junit,
                "the JUnit file is GILD_JUNIT_FILE, else XML_OUTPUT_FILE, unless empty", context);
  fuzz::require(added->warnings_file == named_file(function, "TEST_WARNINGS_OUTPUT_FILE"),
                "the warnings file is TEST_WARNINGS_OUTPUT_FILE unless empty", context);
  fuzz::require(added->premature_exit_file == named_file(function, "TEST_PREMATURE_EXIT_FILE"),
                "the premature-exit file is TEST_PREMATURE_EXIT_FILE unless empty", context);
  std::vector<std::string> filters = settings.filters;
  if (filters.empty()) {
    if (std::optional<std::string> filter = non_empty(function, "TESTBRIDGE_TEST_ONLY")) {
      filters.push_back(*filter);
    }
  }
  fuzz::require(added->filters == filters, "the engine's filter only when the command line has none",
                context);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::ByteReader reader(std::string_view(reinterpret_cast<const char*>(data), size));
  const Environment env = read_environment(reader);
  const bool command_line_filter = (reader.byte() & 1U) != 0;
  const std::size_t selection_size =
      (reader.byte() | (std::size_t{reader.byte()} << 8U)) % (largest_selection + 1);
  const std::string context = describe(env) + "selection of " + std::to_string(selection_size);

  Lookup lookup{env, {}};
  const gild::EnvLookup function = lookup.function();
  const auto plan = gild::read_shard_plan(function);
  check_asked(lookup.asked, shard_variable_count, context);
  const fuzz::ReferenceShardPlan expected = fuzz::reference_shard_plan(function);

  if (!plan) {
    check_refusal(plan.error(), expected, function, context);
  } else {
    fuzz::require(expected.refused_variable.empty(), "refused values are not accepted",
                  expected.refused_variable + " for " + context);
    fuzz::require(plan->has_value() == expected.sharded, "sharded exactly when a pair is set", context);
    if (const std::optional<gild::ShardPlan>& accepted = *plan) {
      fuzz::require(accepted->index < accepted->total, "an accepted index is below the total", context);
      fuzz::require(accepted->index == expected.index && accepted->total == expected.total,
                    "the plan holds the numbers of the variables", context);
      const std::optional<std::string> status =
          accepted->status_file ? std::optional<std::string>(accepted->status_file->path.native())
                                : std::nullopt;
      fuzz::require(
          status == expected.status_file &&
              (!accepted->status_file || accepted->status_file->named_by == expected.status_variable),
          "the status file is the pair's own, unless empty, named by its variable", context);
      check_dealing(*accepted, selection_size, context);
    }
  }
  check_engine_variables(env, expected, plan, command_line_filter, context);
  return 0;
}
