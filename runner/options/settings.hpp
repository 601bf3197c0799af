#pragma once
// Everything the command line, the environment and the suite's own options
// decide about a run. Built once by settings_from (session_settings.hpp),
// then only read.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gild/entry.hpp"
#include "gild/run_options.hpp"
#include "options/tag_expression.hpp"

namespace gild {

using Duration = std::chrono::nanoseconds;

inline constexpr std::size_t default_worker_stack_size = std::size_t{2} * 1024 * 1024;

// How long a case runs before the run warns about it, once, with several
// workers (and appends a line to the warnings file).
inline constexpr std::chrono::seconds long_running_mark{60};

enum class IgnoredMode { Include, Exclude, Only };
enum class ColorMode { Auto, Always, Never };
enum class ReportFormat { Pretty, Terse, Json, Junit };

struct ThresholdPair {
  Duration warn{};
  Duration critical{};
};

struct TimeLimits {
  bool error_on_excess = false;
  ThresholdPair unit{std::chrono::milliseconds(50), std::chrono::milliseconds(100)};
  ThresholdPair integration{std::chrono::milliseconds(500), std::chrono::milliseconds(1000)};
  ThresholdPair doc_example{std::chrono::milliseconds(500), std::chrono::milliseconds(1000)};
};

// The warn and critical limits of an entry of `kind`; Unknown entries have
// fixed limits of 60 and 120 seconds.
ThresholdPair thresholds_for(const TimeLimits& limits, TestKind kind);

// A file that a run writes beside its report, and the variable or option
// that named it, for messages.
struct ResultFile {
  std::filesystem::path path;
  std::string_view named_by;

  bool operator==(const ResultFile&) const = default;
};

// "<named by> <path>", as error messages name a result file.
std::string result_file_text(const ResultFile& file);

// This process's share of a run split across machines: the positions p of the
// selection with p % total == index.
struct ShardPlan {
  std::size_t index = 0;
  std::size_t total = 1;
  // Touched at the start, so the engine knows this runner shards.
  std::optional<ResultFile> status_file;
};

// GILD_REPEAT: the selection runs `rounds` times, or until a round fails.
struct RepeatPlan {
  std::uint64_t rounds = 1;
  bool until_fail = false;

  bool operator==(const RepeatPlan&) const = default;
};

struct RunSettings {
  bool list = false;
  std::vector<std::string> filters;
  bool filter_exact = false;
  std::vector<std::string> skip;
  IgnoredMode ignored_mode = IgnoredMode::Exclude;
  bool run_tests = true;
  bool run_benchmarks = false;
  bool exclude_should_fail = false;
  bool force_run_in_process = false;
  bool fail_fast = false;
  std::optional<ResultFile> log_file;
  bool no_capture = false;
  ColorMode color = ColorMode::Auto;
  ReportFormat format = ReportFormat::Pretty;
  bool show_output = false;
  std::optional<std::uint64_t> test_threads;
  bool shuffle = false;
  std::optional<std::uint64_t> shuffle_seed;
  std::optional<TimeLimits> time_limits;
  // GILD_TAGS: the cases whose tags match, after the name filters.
  std::optional<TagExpression> tags;
  // Set by a test engine's environment (Bazel, a CI job matrix).
  std::optional<ShardPlan> shard;
  std::optional<ResultFile> junit_file;           // the run's JUnit document, written at its end
  std::optional<ResultFile> warnings_file;        // long-running warnings appended
  std::optional<ResultFile> premature_exit_file;  // exists while the session runs
  std::optional<ResultFile> json_file;            // the json event stream, with each failure's position
  bool github_annotations = false;                // a workflow-command line per failed check, on stderr
  std::optional<RepeatPlan> repeat;
  // The stack of a case's thread, usable as it is.
  std::size_t worker_stack_size = default_worker_stack_size;
  // The terminal's description, for colours.
  std::optional<std::string> terminal;
  // NO_COLOR set and not empty: ColorMode::Auto gives no colour.
  bool no_color = false;
  // GILD_SLOWEST: how many of the slowest cases to name after the run.
  std::optional<std::size_t> slowest;
  // GILD_RERUN_FAILED: the file of the cases to rerun, which the run then
  // replaces with its own failed cases; and, when the file existed, the
  // names it held, sorted: the selection keeps only those.
  std::optional<ResultFile> rerun_failed_file;
  std::optional<std::vector<std::string>> rerun_only;
  // Where cases run, and the hard limit of one case's time.
  Isolation isolation = Isolation::Thread;
  std::optional<Duration> case_timeout;
  // The session's arguments, program name first: an isolated case's process
  // gets them again.
  std::vector<std::string> arguments;
};

}  // namespace gild
