#include "report/log_file.hpp"

#include <fcntl.h>

#include <utility>

#include "gild/file_io.hpp"
#include "report/result_files.hpp"

namespace gild {

Expected<LogFile> LogFile::create(const std::filesystem::path& path) {
  Expected<UniqueFd> file = open_result_file(path, O_CREAT | O_TRUNC);
  if (!file) return file.error();
  return LogFile(std::move(file).value());
}

std::error_code LogFile::write(std::string_view bytes) {
  const std::error_code error = write_all(file_.get(), bytes);
  if (error) failed_ = true;
  return error;
}

}  // namespace gild
