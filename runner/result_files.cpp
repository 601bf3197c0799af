/*
 * Writes, appends to and touches files by path, and keeps a marker file in place for as long as
 * its owning object lives. Failures come back as error codes taken from errno right after the
 * failing call. Live markers form a stack through a file-wide pointer and each marker's link to
 * the one before it, so they must be destroyed in the reverse order of their making.
 */
#include "result_files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <utility>

#include "gild/eintr.hpp"
#include "gild/error.hpp"
#include "gild/file_io.hpp"
#include "gild/unique_fd.hpp"

namespace gild {
namespace {

UniqueFd open_file(const std::filesystem::path& path, int flags) {
  return UniqueFd(retry_on_eintr([&] { return ::open(path.c_str(), flags | O_CLOEXEC | O_NOCTTY, 0666); }));
}

// Removes the temporary file unless the rename took it.
class TemporaryName {
 public:
  explicit TemporaryName(std::filesystem::path path) : path_(std::move(path)) {}
  TemporaryName(const TemporaryName&) = delete;
  TemporaryName& operator=(const TemporaryName&) = delete;
  ~TemporaryName() {
    if (!path_.empty()) ::unlink(path_.c_str());
  }

  const std::filesystem::path& path() const noexcept { return path_; }
  void release() noexcept { path_.clear(); }

 private:
  std::filesystem::path path_;
};

// ".<name>.<pid>.tmp" beside `path`: hidden from globs of the final name and
// never shared by two live processes.
std::filesystem::path temporary_beside(const std::filesystem::path& path) {
  // With process id 42, "out/report.xml" gives "out/.report.xml.42.tmp". Staying in the same
  // directory keeps the later rename within one file system, which rename requires.
  std::filesystem::path name = "." + path.filename().native() + "." + std::to_string(::getpid()) + ".tmp";
  return path.parent_path() / name;
}

// Exclusive and without following links: a name planted there in advance is
// removed and made anew, never written through.
UniqueFd open_exclusive(const std::filesystem::path& path) {
  constexpr int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW;
  UniqueFd file = open_file(path, flags);
  // One retry only: if the name is taken again in between, the second open fails and the caller
  // reports that error.
  if (!file && errno == EEXIST && ::unlink(path.c_str()) == 0) return open_file(path, flags);
  return file;
}

PrematureExitMarker* innermost_marker = nullptr;

}  // namespace

std::error_code replace_file(const std::filesystem::path& path, std::string_view bytes) {
  // Declared before the descriptor, so on an early return the file is closed first and its name
  // removed after.
  TemporaryName temporary(temporary_beside(path));
  UniqueFd file = open_exclusive(temporary.path());
  if (!file) {
    const std::error_code error = last_system_error();
    temporary.release();  // not ours: leave whatever is there
    return error;
  }
  if (const std::error_code error = write_all(file.get(), bytes)) return error;
  // Closed before the rename, so an error that only shows at close still leaves the old file in
  // place.
  if (const std::error_code error = file.close()) return error;
  if (::rename(temporary.path().c_str(), path.c_str()) != 0) return last_system_error();
  temporary.release();
  return {};
}

std::error_code append_to_file(const std::filesystem::path& path, std::string_view bytes) {
  UniqueFd file = open_file(path, O_WRONLY | O_CREAT | O_APPEND);
  if (!file) return last_system_error();
  if (const std::error_code error = write_all(file.get(), bytes)) return error;
  return file.close();
}

std::error_code touch_file(const std::filesystem::path& path) {
  // No O_TRUNC, so existing content stays; opening alone would not renew the times of an existing
  // file, hence futimens.
  UniqueFd file = open_file(path, O_WRONLY | O_CREAT);
  if (!file) return last_system_error();
  if (::futimens(file.get(), nullptr) != 0) return last_system_error();
  return file.close();
}

PrematureExitMarker::PrematureExitMarker(const EnvLookup& env) {
  const std::optional<std::string> named = env(premature_exit_variable);
  if (!named || named->empty()) return;
  // On failure path_ stays empty and the marker is not linked, so the destructor has nothing to
  // undo.
  if ((error_ = touch_file(*named))) return;
  path_ = std::filesystem::path(*named);
  previous_ = std::exchange(innermost_marker, this);
}

PrematureExitMarker::~PrematureExitMarker() {
  remove();
  if (innermost_marker == this) innermost_marker = previous_;
}

void PrematureExitMarker::remove() noexcept {
  if (!path_) return;
  ::unlink(path_->c_str());
  // Forgetting the path makes a second call do nothing, so the destructor does not unlink again
  // after an early removal.
  path_.reset();
}

void remove_premature_exit_marker() noexcept {
  if (innermost_marker != nullptr) innermost_marker->remove();
}

}  // namespace gild
