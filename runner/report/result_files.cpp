/*
 * Opens, replaces, appends to and touches the files a run leaves beside its report, and keeps a
 * marker file in place while a run is in progress. Appending, touching and the marker go through
 * open_result_file, which checks the descriptor it opened; replacing goes through a temporary file
 * instead. Markers are chained through innermost_marker, so the newest can be removed even when
 * its destructor will not run.
 */
#include "report/result_files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

#include "gild/eintr.hpp"
#include "gild/error.hpp"
#include "gild/file_io.hpp"
#include "process/cleanup_registry.hpp"

namespace gild {

FileFailure file_failure(const ResultFile& file, std::error_code error) {
  return {error, result_file_text(file) + ": " + describe_error(error)};
}

Expected<detail::UniqueFd> open_result_file(const std::filesystem::path& path, int flags) {
  detail::UniqueFd file(detail::retry_on_eintr(
      [&] { return ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | flags, 0666); }));
  // A FIFO without a reader (ENXIO) or a directory (EISDIR) already fails here; the mode check
  // below catches what does open, such as a terminal.
  if (!file) return last_system_error();
  struct stat status {};
  if (::fstat(file.get(), &status) != 0) return last_system_error();
  if (!S_ISREG(status.st_mode)) return make_error_code(Errc::not_a_regular_file);
  return file;
}

std::error_code replace_file(const std::filesystem::path& path, std::string_view bytes) {
  // A signal while the file is written must not leave the replacement behind.
  const std::filesystem::path replacement = detail::replacement_path(path);
  // Registered before the temporary file can exist and held until the replacement returns, so no
  // moment of the write is uncovered.
  std::optional<CleanupRegistration> removal =
      register_cleanup_unless_closed([replacement] { ::unlink(replacement.c_str()); });
  if (!removal) return make_error_code(Errc::process_ending);
  return detail::replace_whole_file(path, bytes);
}

std::error_code append_to_file(const std::filesystem::path& path, std::string_view bytes) {
  Expected<detail::UniqueFd> file = open_result_file(path, O_CREAT | O_APPEND);
  if (!file) return file.error();
  if (const std::error_code error = detail::write_all(file->get(), bytes)) return error;
  // Closed by hand because the destructor could not report an error from close.
  return file->close();
}

std::error_code touch_file(const std::filesystem::path& path) {
  Expected<detail::UniqueFd> file = open_result_file(path, O_CREAT);
  if (!file) return file.error();
  // Opening an existing file with O_CREAT leaves its times alone; the null argument sets them to
  // now.
  if (::futimens(file->get(), nullptr) != 0) return last_system_error();
  return file->close();
}

std::error_code touch_status_file(const ShardPlan& plan) {
  if (!plan.status_file) return {};
  return touch_file(plan.status_file->path);
}

namespace {
PrematureExitMarker* innermost_marker = nullptr;
}  // namespace

PrematureExitMarker::PrematureExitMarker(const std::optional<ResultFile>& file) {
  if (!file) return;
  Expected<detail::UniqueFd> made = open_result_file(file->path, O_CREAT);
  if (!made) {
    error_ = made.error();
    return;
  }
  if (::futimens(made->get(), nullptr) != 0) {
    error_ = last_system_error();
    return;
  }
  // Set only once everything above succeeded: without a path, remove() does nothing and the marker
  // never joins the chain.
  path_ = file->path;
  file_ = std::move(made).value();
  previous_ = std::exchange(innermost_marker, this);
}

PrematureExitMarker::~PrematureExitMarker() {
  remove();
  if (innermost_marker == this) innermost_marker = previous_;
}

void PrematureExitMarker::remove() noexcept {
  if (!path_) return;
  // Someone else's file by now (the engine's, another run's): it stays. The
  // descriptor held open keeps the inode number from passing on to a new file.
  struct stat made {};
  struct stat there {};
  // lstat does not follow links, so a symbolic link now at the path fails the inode comparison and
  // stays.
  if (::fstat(file_.get(), &made) == 0 && ::lstat(path_->c_str(), &there) == 0 &&
      made.st_dev == there.st_dev && made.st_ino == there.st_ino) {
    ::unlink(path_->c_str());
  }
  // Makes a second call harmless, as when the destructor runs after
  // remove_premature_exit_marker().
  path_.reset();
  (void)file_.close();
}

void remove_premature_exit_marker() noexcept {
  if (innermost_marker != nullptr) innermost_marker->remove();
}

}  // namespace gild
