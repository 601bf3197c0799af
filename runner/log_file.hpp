#pragma once
// The results log of `--logfile`: one line per listed or finished case.

#include <filesystem>
#include <string_view>
#include <system_error>

#include "gild/expected.hpp"

namespace gild {

class LogFile {
 public:
  // Creates the file, truncating an existing one.
  static Expected<LogFile> create(const std::filesystem::path& path);

  LogFile(LogFile&& other) noexcept;
  LogFile& operator=(LogFile&& other) noexcept;
  LogFile(const LogFile&) = delete;
  LogFile& operator=(const LogFile&) = delete;
  ~LogFile();

  // Writes the bytes whole, unbuffered, so a line is on disk when a case ends.
  std::error_code write(std::string_view bytes);

 private:
  explicit LogFile(int fd) noexcept : fd_(fd) {}
  int fd_ = -1;
};

}  // namespace gild
