#include "options/variables.hpp"

#include <array>

namespace gild {
namespace {

constexpr std::string_view switch_grammar = "set and not `0` switches it on";
constexpr std::string_view time_pair_grammar = "`WARN,CRITICAL`, milliseconds";
constexpr std::string_view path_grammar = "a path; empty counts as unset";
constexpr std::string_view shard_count_grammar = "a decimal number";
constexpr NotUtf8 absent = NotUtf8::CountsAsAbsent;

constexpr std::array rows{
    VariableRow{unstable_gate_variable, "any value", "allows `-Z unstable-options`",
                "docs/command-line.md#variables", absent},
    VariableRow{no_capture_variable, switch_grammar, "`--no-capture` when it is absent",
                "docs/command-line.md#variables", absent},
    VariableRow{shuffle_variable, switch_grammar, "`--shuffle` when unstable options are on",
                "docs/command-line.md#variables", absent},
    VariableRow{shuffle_seed_variable, "a decimal number", "`--shuffle-seed` when it is absent",
                "docs/command-line.md#variables", absent},
    VariableRow{unit_time_variable, time_pair_grammar, "the time limits of unit tests",
                "docs/command-line.md#variables", absent},
    VariableRow{integration_time_variable, time_pair_grammar, "the time limits of integration tests",
                "docs/command-line.md#variables", absent},
    VariableRow{doc_example_time_variable, time_pair_grammar, "the time limits of documentation examples",
                "docs/command-line.md#variables", absent},
    VariableRow{thread_count_variable, "a positive decimal number", "`--test-threads` when it is absent",
                "docs/command-line.md#variables", absent},
    VariableRow{min_stack_variable, "a decimal number of bytes", "the stack size of a case's thread",
                "docs/command-line.md#variables", absent},
    VariableRow{backtrace_variable, switch_grammar, "a backtrace in failure reports",
                "docs/command-line.md#variables", absent},
    VariableRow{isolation_variable, "`thread` or `process`",
                "where each case runs; wins over the suite's own choice",
                "docs/isolation.md#process-isolation"},
    VariableRow{case_timeout_variable, "seconds, a decimal number above zero",
                "a hard limit on each case's time", "docs/isolation.md#time-limits"},
    VariableRow{isolated_case_variable, "set by the runner only", "the one case a case's own process runs",
                "docs/isolation.md#process-isolation"},
    VariableRow{gild_total_shards_variable, shard_count_grammar, "the number of shards",
                "docs/ci.md#the-variables"},
    VariableRow{gild_shard_index_variable, shard_count_grammar, "the shard this process runs",
                "docs/ci.md#the-variables"},
    VariableRow{gild_shard_status_variable, path_grammar, "a file touched to say that sharding is understood",
                "docs/ci.md#the-variables"},
    VariableRow{bazel_total_shards_variable, shard_count_grammar,
                "the same, when no GILD_ shard variable is set", "docs/ci.md#the-variables"},
    VariableRow{bazel_shard_index_variable, shard_count_grammar,
                "the same, when no GILD_ shard variable is set", "docs/ci.md#the-variables"},
    VariableRow{bazel_shard_status_variable, path_grammar, "the same, when no GILD_ shard variable is set",
                "docs/ci.md#the-variables"},
    VariableRow{junit_file_variable, path_grammar, "a JUnit document of the run, written when it ends",
                "docs/ci.md#the-variables"},
    VariableRow{xml_output_variable, path_grammar, "the same, when GILD_JUNIT_FILE is unset",
                "docs/ci.md#the-variables"},
    VariableRow{warnings_file_variable, path_grammar, "a line for each case running for over 60 seconds",
                "docs/ci.md#the-variables"},
    VariableRow{premature_exit_variable, path_grammar, "a file that exists while the run is in progress",
                "docs/ci.md#the-variables"},
    VariableRow{test_filter_variable, "a name filter; empty counts as unset",
                "the filter when the command line has none", "docs/ci.md#the-variables"},
    VariableRow{terminal_variable, "a terminfo name", "the escape sequences of colours",
                "docs/command-line.md#variables", absent},
};

}  // namespace

std::span<const VariableRow> variable_table() { return rows; }

}  // namespace gild
