#pragma once
// Files that a test engine asks the runner to leave behind: a document
// replaced whole at the end of a run, lines appended as they happen, a file
// touched to say "this runner understood", and the marker of a run still in
// progress.

#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>

#include "options.hpp"

namespace gild {

// Makes `bytes` the whole content of `path`: written to a temporary file in
// the same directory, then renamed over it, so a reader sees the old file or
// the new one and never half of one.
std::error_code replace_file(const std::filesystem::path& path, std::string_view bytes);

// Appends `bytes` with one write, creating the file when it is missing.
std::error_code append_to_file(const std::filesystem::path& path, std::string_view bytes);

// Creates the file, or sets its modification time to now; its content stays.
std::error_code touch_file(const std::filesystem::path& path);

inline constexpr std::string_view premature_exit_variable = "TEST_PREMATURE_EXIT_FILE";

// The file named by TEST_PREMATURE_EXIT_FILE exists while run_main runs, so
// the engine can tell a suite that ended early (exit() in a case, a crash)
// from one that finished. Made by the constructor, removed by the destructor.
class PrematureExitMarker {
 public:
  explicit PrematureExitMarker(const EnvLookup& env = process_environment);
  PrematureExitMarker(const PrematureExitMarker&) = delete;
  PrematureExitMarker& operator=(const PrematureExitMarker&) = delete;
  ~PrematureExitMarker();

  // Why the file could not be made; no error when none was asked for.
  std::error_code error() const noexcept { return error_; }

 private:
  friend void remove_premature_exit_marker() noexcept;
  void remove() noexcept;

  std::optional<std::filesystem::path> path_;
  std::error_code error_;
  PrematureExitMarker* previous_ = nullptr;
};

// Removes the marker of the innermost run_main now; for a run that finished
// but ends the process without returning (workers were left running).
void remove_premature_exit_marker() noexcept;

}  // namespace gild
