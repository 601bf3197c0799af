// The command-line parser on any argument list and environment: it always
// ends in one of its outcomes, asks only for its own variables, gives the
// same answer twice, and its settings keep their invariants (unstable
// features only behind the gate, thread counts above zero, warn times not
// above critical ones, free arguments as filters).
//
// Input: fields separated by NUL bytes; a field starting with byte 0x01 is an
// environment entry NAME=VALUE, every other one an argument, the program
// name first.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/checks/require.hpp"
#include "fuzz/checks/utf8_reference.hpp"
#include "options/options.hpp"
#include "options/options_table.hpp"

namespace {

using Kind = gild::CommandLineOutcome::Kind;

struct Invocation {
  std::vector<std::string> args;
  // The transparent std::less<> lets find take a string_view without building a string first.
  std::map<std::string, std::string, std::less<>> env;
};

// Cuts the input at each NUL and sorts the fields by their first byte. For example, "prog", NUL,
// "x", NUL, 0x01 "A=b" gives args {"prog", "x"} and env {A: "b"}. When a name comes twice, the
// later entry overwrites the earlier one.
Invocation split_input(std::string_view input) {
  Invocation invocation;
  std::size_t start = 0;
  // Using <= keeps an empty last field: "a" followed by NUL yields "a" and "". Without another
  // NUL, end is clamped to the size, so start then passes it and the loop stops.
  while (start <= input.size()) {
    const std::size_t end = std::min(input.find('\0', start), input.size());
    const std::string_view field = input.substr(start, end - start);
    if (field.starts_with('\x01')) {
      const std::size_t equals = field.find('=');
      // Without '=', equals is npos and substr clamps the huge count, so the whole field after the
      // marker becomes the name, with an empty value.
      invocation.env[std::string(field.substr(1, equals - 1))] =
          equals == std::string_view::npos ? "" : std::string(field.substr(equals + 1));
    } else if (!input.empty()) {
      // Empty input adds nothing here, so the parser also meets a list without even a program
      // name.
      invocation.args.emplace_back(field);
    }
    start = end + 1;
  }
  return invocation;
}

// The complete set of names the parser may look up; asking for any other one fails the check in
// LLVMFuzzerTestOneInput.
constexpr std::string_view known_variables[] = {
    gild::unstable_gate_variable,    gild::no_capture_variable, gild::shuffle_variable,
    gild::shuffle_seed_variable,     gild::unit_time_variable,  gild::integration_time_variable,
    gild::doc_example_time_variable,
};

// What one parse looked up: asked keeps every name in order, repeats and absent variables
// included.
struct Lookups {
  std::vector<std::string> asked;
  bool gate_open = false;
};

// The lookup appends to lookups, so each parse needs a fresh object for its record to describe
// that run alone.
gild::CommandLineOutcome parse(const Invocation& invocation, Lookups& lookups) {
  const gild::EnvLookup lookup = [&](std::string_view name) -> std::optional<std::string> {
    lookups.asked.emplace_back(name);
    const auto found = invocation.env.find(name);
    // As for the process environment: a value that is not UTF-8 is absent.
    if (found == invocation.env.end() || !fuzz::valid_utf8(found->second)) return std::nullopt;
    // Reached only for a value that is present and valid UTF-8; any such value opens the gate,
    // even an empty one.
    if (name == gild::unstable_gate_variable) lookups.gate_open = true;
    return found->second;
  };
  return gild::parse_command_line(invocation.args, lookup);
}

// Compares field by field; for time_limits, only whether both sides have them counts.
bool same_settings(const gild::RunSettings& a, const gild::RunSettings& b) {
  return a.list == b.list && a.filters == b.filters && a.filter_exact == b.filter_exact && a.skip == b.skip &&
         a.ignored_mode == b.ignored_mode && a.run_tests == b.run_tests &&
         a.run_benchmarks == b.run_benchmarks && a.exclude_should_fail == b.exclude_should_fail &&
         a.force_run_in_process == b.force_run_in_process && a.fail_fast == b.fail_fast &&
         a.log_file == b.log_file && a.no_capture == b.no_capture && a.color == b.color &&
         a.format == b.format && a.show_output == b.show_output && a.test_threads == b.test_threads &&
         a.shuffle == b.shuffle && a.shuffle_seed == b.shuffle_seed &&
         a.time_limits.has_value() == b.time_limits.has_value();
}

void check_settings(const gild::RunSettings& settings, const Lookups& lookups, const std::string& context) {
  // Any one of these settings is enough to demand that the gate was found open during the same
  // parse.
  const bool unstable_used = settings.format == gild::ReportFormat::Json ||
                             settings.format == gild::ReportFormat::Junit || settings.shuffle ||
                             settings.shuffle_seed || settings.time_limits || settings.fail_fast ||
                             settings.force_run_in_process || settings.exclude_should_fail;
  fuzz::require(!unstable_used || lookups.gate_open, "unstable features only behind the gate", context);
  fuzz::require(!settings.test_threads || *settings.test_threads > 0, "a thread count is above zero",
                context);
  fuzz::require(settings.run_tests || settings.run_benchmarks, "something is run", context);
  if (settings.time_limits) {
    for (const gild::ThresholdPair& pair :
         {settings.time_limits->unit, settings.time_limits->integration, settings.time_limits->doc_example}) {
      // Equal times pass; only a warn time above the critical one fails.
      fuzz::require(pair.warn <= pair.critical, "warn time not above critical time", context);
    }
  }
}

// With no option before the first "--" (or none at all), every other
// argument is a filter.
void check_free_arguments(const Invocation& invocation, const gild::CommandLineOutcome& outcome,
                          const std::string& context) {
  // Rebuilds the expected filters, starting after the program name. For {"prog", "a", "--", "-x"}
  // they are {"a", "-x"}: the first "--" is dropped, and everything after it is free, even a
  // second "--".
  std::vector<std::string> free;
  bool options_end = false;
  for (std::size_t i = 1; i < invocation.args.size(); ++i) {
    const std::string& arg = invocation.args[i];
    if (!options_end && arg == "--") {
      options_end = true;
    } else if (!options_end && arg.size() >= 2 && arg.front() == '-') {
      // An option may change the outcome or take the next argument as its value, so nothing is
      // claimed about such lists. A lone "-" is too short to count as one and stays a filter.
      return;
    } else {
      free.push_back(arg);
    }
  }
  fuzz::require(outcome.kind == Kind::Settings, "free arguments alone give settings", context);
  fuzz::require(outcome.settings.filters == free, "free arguments are the filters", context);
}

}  // namespace

// Parses each input twice, checks the lookups and that both results agree, then checks what the
// outcome's kind demands. A broken property aborts inside require, so reaching the return means
// that all of them held.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const Invocation invocation = split_input(input);
  const std::string context = fuzz::escaped(input);

  Lookups lookups;
  const gild::CommandLineOutcome outcome = parse(invocation, lookups);
  for (const std::string& name : lookups.asked) {
    fuzz::require(
        std::find(std::begin(known_variables), std::end(known_variables), name) != std::end(known_variables),
        "only the runner's own variables are read", name);
  }

  Lookups again_lookups;
  const gild::CommandLineOutcome again = parse(invocation, again_lookups);
  // The lookups must match too, in order and number, not only the visible result.
  fuzz::require(again.kind == outcome.kind && again.message == outcome.message &&
                    again.output == outcome.output && same_settings(again.settings, outcome.settings) &&
                    again_lookups.asked == lookups.asked,
                "parsing is deterministic", context);

  switch (outcome.kind) {
    case Kind::Settings:
      check_settings(outcome.settings, lookups, context);
      // Holds in both directions: a log file without output fails, and so does output without a
      // log file.
      fuzz::require(outcome.output.empty() == !outcome.settings.log_file,
                    "the log-file warning comes exactly with a log file", context);
      break;
    case Kind::HelpShown: {
      // The help names the program as it was called, so "prog" gives "Usage: prog [OPTIONS]"; with
      // no arguments at all, "..." takes its place.
      const std::string usage =
          "Usage: " + (invocation.args.empty() ? std::string("...") : invocation.args.front()) +
          " [OPTIONS] [FILTERS...]\n\nOptions:\n";
      fuzz::require(outcome.output.starts_with(usage) && outcome.output.ends_with("\n"), "help text",
                    context);
      break;
    }
    case Kind::UsageError:
    case Kind::EnvironmentError:
      fuzz::require(!outcome.message.empty() && outcome.output.empty(),
                    "an error has a message and no output", context);
      break;
  }
  // Runs for every kind, because an error or help text in answer to free arguments alone must fail
  // as well.
  check_free_arguments(invocation, outcome, context);
  return 0;
}
