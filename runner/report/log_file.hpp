#pragma once
// The results log of `--logfile`: one line per listed or finished case.

#include <filesystem>
#include <string_view>
#include <system_error>
#include <utility>

#include "gild/expected.hpp"
#include "gild/unique_fd.hpp"

namespace gild {

class LogFile {
 public:
  // Creates the file, truncating an existing one; a regular file only.
  static Expected<LogFile> create(const std::filesystem::path& path);

  // Writes the bytes whole, unbuffered, so a line is on disk when a case ends.
  std::error_code write(std::string_view bytes);

  // A write failed: the run's I/O error was the log's.
  bool failed() const noexcept { return failed_; }

 private:
  explicit LogFile(UniqueFd file) noexcept : file_(std::move(file)) {}
  UniqueFd file_;
  bool failed_ = false;
};

}  // namespace gild
