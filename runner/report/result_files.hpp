#pragma once
// Writing the files that a test engine or the command line asks a run to
// leave beside its report, at the paths options/result_paths.hpp settled: a
// document replaced whole at the end of a run, lines appended as they happen,
// a file touched to say "this runner understood", the results log, and the
// marker of a run still in progress.
//
// They are only ever regular files: every open here is non-blocking and
// refuses anything else, so a FIFO, a device, a socket or a directory named
// as a result file is an error, never a stall or a clobbered node.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "gild/expected.hpp"
#include "gild/unique_fd.hpp"
#include "options/settings.hpp"

namespace gild {

// A result file that could not be made or written: the error, and the text
// that names the file, "<named by> <path>: <error>".
struct FileFailure {
  std::error_code error;
  std::string text;
};
FileFailure file_failure(const ResultFile& file, std::error_code error);

// Opens `path` for writing with `flags` added (O_CREAT, O_TRUNC, O_APPEND),
// without blocking and without a controlling terminal; anything but a
// regular file is Errc::not_a_regular_file.
Expected<detail::UniqueFd> open_result_file(const std::filesystem::path& path, int flags);

// Makes `bytes` the whole content of `path`: written to a temporary file in
// the same directory, then renamed over it, so a reader sees the old file or
// the new one and never half of one. A clean-up removes the temporary file
// if the process ends during the write.
std::error_code replace_file(const std::filesystem::path& path, std::string_view bytes);

// Appends `bytes` with one write, creating the file when it is missing.
std::error_code append_to_file(const std::filesystem::path& path, std::string_view bytes);

// Creates the file, or sets its modification time to now; its content stays.
std::error_code touch_file(const std::filesystem::path& path);

// Touches the plan's status file, so the engine knows this runner shards;
// nothing without one.
std::error_code touch_status_file(const ShardPlan& plan);

// The premature-exit file exists while run_main runs, so the engine can tell
// a suite that ended early (exit() in a case, a crash) from one that
// finished. Made by the constructor, removed by the destructor, but only
// while it is still the file made then.
class PrematureExitMarker {
 public:
  explicit PrematureExitMarker(const std::optional<ResultFile>& file);
  PrematureExitMarker(const PrematureExitMarker&) = delete;
  PrematureExitMarker& operator=(const PrematureExitMarker&) = delete;
  ~PrematureExitMarker();

  // Why the file could not be made; no error when none was asked for.
  std::error_code error() const noexcept { return error_; }

 private:
  friend void remove_premature_exit_marker() noexcept;
  void remove() noexcept;

  std::optional<std::filesystem::path> path_;
  detail::UniqueFd file_;  // the file made, to tell it from one put there since
  std::error_code error_;
  PrematureExitMarker* previous_ = nullptr;
};

// Removes the marker of the innermost run_main now; for a run that finished
// but ends the process without returning (workers were left running).
void remove_premature_exit_marker() noexcept;

}  // namespace gild
