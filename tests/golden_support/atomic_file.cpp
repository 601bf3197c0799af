#include "golden_support/atomic_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>
#include <system_error>
#include <utility>

#include "gild/eintr.hpp"
#include "gild/error.hpp"
#include "gild/file_io.hpp"
#include "gild/unique_fd.hpp"

namespace golden {
namespace {

// The new content's file, beside the one it replaces; removed unless it was
// renamed into place.
class ReplacementFile {
 public:
  // A hidden name made unique by the process id and a counter. O_EXCL keeps a
  // file that another process left from being reused; the next name is tried.
  static gild::Expected<ReplacementFile> create_beside(const std::filesystem::path& target) {
    static std::atomic<unsigned long> counter{0};
    constexpr int attempts = 100;
    for (int attempt = 0; attempt < attempts; ++attempt) {
      std::filesystem::path path = target;
      path.replace_filename("." + target.filename().string() + "." + std::to_string(::getpid()) + "." +
                            std::to_string(counter.fetch_add(1, std::memory_order_relaxed)) + ".tmp");
      gild::UniqueFd fd(gild::retry_on_eintr(
          [&] { return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666); }));
      if (fd) return ReplacementFile(std::move(path), std::move(fd));
      if (errno != EEXIST) return gild::last_system_error();
    }
    return std::make_error_code(std::errc::file_exists);
  }

  ReplacementFile(ReplacementFile&& other) noexcept
      : path_(std::move(other.path_)), fd_(std::move(other.fd_)),
        in_place_(std::exchange(other.in_place_, true)) {}
  ReplacementFile& operator=(ReplacementFile&&) = delete;
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;
  ~ReplacementFile() {
    if (!in_place_) ::unlink(path_.c_str());
  }

  int fd() const noexcept { return fd_.get(); }

  // Closes the file and renames it over `target`.
  std::error_code move_to(const std::filesystem::path& target) {
    fd_.reset();
    if (::rename(path_.c_str(), target.c_str()) != 0) return gild::last_system_error();
    in_place_ = true;
    return {};
  }

 private:
  ReplacementFile(std::filesystem::path path, gild::UniqueFd fd)
      : path_(std::move(path)), fd_(std::move(fd)) {}

  std::filesystem::path path_;
  gild::UniqueFd fd_;
  bool in_place_ = false;
};

}  // namespace

gild::Expected<FileUpdate> update_file(const std::filesystem::path& path, std::string_view content) {
  struct stat existing {};
  const bool exists = ::stat(path.c_str(), &existing) == 0;
  // Only a regular file is read: opening a FIFO would block.
  if (exists && S_ISREG(existing.st_mode)) {
    const auto current = gild::read_whole_file(path);
    if (current && *current == content) return FileUpdate::unchanged;
  }

  auto replacement = ReplacementFile::create_beside(path);
  if (!replacement) return replacement.error();
  if (exists && S_ISREG(existing.st_mode) && ::fchmod(replacement->fd(), existing.st_mode & 07777) != 0) {
    return gild::last_system_error();
  }
  if (const std::error_code error = gild::write_all(replacement->fd(), content)) return error;
  // Without this a crash soon after the rename could leave the new name on an
  // empty file.
  if (::fsync(replacement->fd()) != 0) return gild::last_system_error();
  if (const std::error_code error = replacement->move_to(path)) return error;
  return FileUpdate::written;
}

}  // namespace golden
