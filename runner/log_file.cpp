/*
 * Opens the results log and hands a failed open or write back to the caller as an error value.
 */
#include "log_file.hpp"

#include <fcntl.h>

#include <utility>

#include "gild/eintr.hpp"
#include "gild/error.hpp"
#include "gild/file_io.hpp"

namespace gild {

Expected<LogFile> LogFile::create(const std::filesystem::path& path) {
  // O_CLOEXEC closes the descriptor on exec, so programs started later do not inherit it.
  UniqueFd file(
      retry_on_eintr([&] { return ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666); }));
  if (!file) return last_system_error();
  return LogFile(std::move(file));
}

std::error_code LogFile::write(std::string_view bytes) { return write_all(file_.get(), bytes); }

}  // namespace gild
