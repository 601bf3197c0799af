/*
 * Settles where a run's result files go, and writes to them. settle_result_files resolves the
 * paths inside the settings and refuses targets that clash, so that a writer given one of them
 * later needs no further resolving. Appending, touching and the premature-exit marker open their
 * file through open_result_file, which accepts regular files alone, while replace_file registers
 * the removal of its replacement before it writes. Live markers form a chain headed by
 * innermost_marker, through which remove_premature_exit_marker reaches the newest one.
 */
#include "options/result_files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <utility>
#include <vector>

#include "gild/eintr.hpp"
#include "gild/error.hpp"
#include "gild/file_io.hpp"
#include "process/cleanup_registry.hpp"

namespace gild {
namespace {

// How two result files are told apart: an existing file by its device and
// inode, links and all; one still to be made by its resolved path.
struct FileIdentity {
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
  std::filesystem::path path;

  // A missing file never equals an existing one. Comparing paths as text is enough because
  // resolve() has run on both: from /w, x.xml and ./x.xml have each become /w/x.xml.
  bool same_as(const FileIdentity& other) const {
    if (exists != other.exists) return false;
    return exists ? device == other.device && inode == other.inode : path == other.path;
  }
};

// as_given keeps the spelling from before settling for the messages, since settle() overwrites the
// path in file.
struct NamedResultFile {
  ResultFile* file;
  std::filesystem::path as_given;
  FileIdentity identity;
};

// The pointers lead into settings, so that settling rewrites the paths in place; they hold only
// while its optionals keep their values. The order decides which of two clashing files a message
// names first.
std::vector<ResultFile*> result_files_of(RunSettings& settings) {
  std::vector<ResultFile*> files;
  for (std::optional<ResultFile>* file :
       {&settings.junit_file, &settings.premature_exit_file, &settings.warnings_file, &settings.log_file}) {
    if (*file) files.push_back(&**file);
  }
  if (settings.shard && settings.shard->status_file) files.push_back(&*settings.shard->status_file);
  return files;
}

std::string names(const ResultFile& file, const std::filesystem::path& as_given) {
  return std::string(file.named_by) + " names " + as_given.string();
}

// Absolute, with every link resolved, a dangling last one included: what
// writing to the path would write to.
Expected<std::filesystem::path> resolve(const std::filesystem::path& path) {
  constexpr int most_links = 40;  // the kernel's own limit
  std::error_code error;
  std::filesystem::path resolved = std::filesystem::absolute(path, error);
  // weakly_canonical leaves a dangling last link as it is, so each round follows one by hand. With
  // /w/out linking to a missing new.xml, the first round gives /w/new.xml and the second finds
  // nothing there and stops. Rounds 0 to 39 may each follow a link; one still found in round 40 is
  // ELOOP.
  for (int links = 0; !error && links <= most_links; ++links) {
    resolved = std::filesystem::weakly_canonical(resolved, error);
    struct stat status {};
    if (error || ::lstat(resolved.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) break;
    const std::filesystem::path target = std::filesystem::read_symlink(resolved, error);
    // A relative target counts from the directory that holds the link, not from the working
    // directory.
    resolved = target.is_absolute() ? target : resolved.parent_path() / target;
    if (links == most_links) error = system_error_code(ELOOP);
  }
  if (error) return error;
  return resolved;
}

// The path made absolute and its links resolved; the identity of what is there.
Expected<FileIdentity, std::string> settle(ResultFile& file) {
  const std::filesystem::path as_given = file.path;
  Expected<std::filesystem::path> resolved = resolve(file.path);
  if (!resolved) return names(file, as_given) + ": " + describe_error(resolved.error());
  file.path = *resolved;

  FileIdentity identity{.path = file.path};
  struct stat status {};
  // Any failure of stat counts as not there yet, and the file is then told apart by its path
  // alone.
  if (::stat(file.path.c_str(), &status) != 0) return identity;
  if (!S_ISREG(status.st_mode)) return names(file, as_given) + ", which is not a regular file";
  identity.exists = true;
  identity.device = status.st_dev;
  identity.inode = status.st_ino;
  return identity;
}

}  // namespace

// The kind of file is known only once it is open, so O_NONBLOCK keeps a FIFO without a reader from
// blocking the open, and O_NOCTTY keeps a terminal from becoming the controlling one. fstat looks
// at the descriptor, so the check concerns the file really opened, whatever happens to the path
// meanwhile.
Expected<UniqueFd> open_result_file(const std::filesystem::path& path, int flags) {
  UniqueFd file(retry_on_eintr(
      [&] { return ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | flags, 0666); }));
  if (!file) return last_system_error();
  struct stat status {};
  if (::fstat(file.get(), &status) != 0) return last_system_error();
  if (!S_ISREG(status.st_mode)) return make_error_code(Errc::not_a_regular_file);
  return file;
}

std::error_code replace_file(const std::filesystem::path& path, std::string_view bytes) {
  // A signal while the file is written must not leave the replacement behind.
  const std::filesystem::path replacement = replacement_path(path);
  // Held until replace_whole_file returns. Getting no registration means the process is already
  // ending, and then nothing is written.
  std::optional<CleanupRegistration> removal =
      register_cleanup_unless_closed([replacement] { ::unlink(replacement.c_str()); });
  if (!removal) return make_error_code(Errc::process_ending);
  return replace_whole_file(path, bytes);
}

// O_APPEND puts each write at the current end, so earlier contents stay. The result of close
// counts too, since some file systems report a failed write only there.
std::error_code append_to_file(const std::filesystem::path& path, std::string_view bytes) {
  Expected<UniqueFd> file = open_result_file(path, O_CREAT | O_APPEND);
  if (!file) return file.error();
  if (const std::error_code error = write_all(file->get(), bytes)) return error;
  return file->close();
}

// Opening an existing file leaves its times alone, hence futimens, whose null argument sets both
// to now. Nothing truncates, so contents stay.
std::error_code touch_file(const std::filesystem::path& path) {
  Expected<UniqueFd> file = open_result_file(path, O_CREAT);
  if (!file) return file.error();
  if (::futimens(file->get(), nullptr) != 0) return last_system_error();
  return file->close();
}

Expected<void, std::string> settle_result_files(RunSettings& settings) {
  std::vector<NamedResultFile> settled;
  for (ResultFile* file : result_files_of(settings)) {
    const std::filesystem::path as_given = file->path;
    Expected<FileIdentity, std::string> identity = settle(*file);
    if (!identity) return std::move(identity).error();
    for (const NamedResultFile& earlier : settled) {
      if (earlier.identity.same_as(*identity)) {
        return std::string(earlier.file->named_by) + " and " + std::string(file->named_by) +
               " name the same file, " + file->path.string();
      }
    }
    settled.push_back({file, as_given, std::move(identity).value()});
  }
  // Device and inode also catch a hard link to the executable. When /proc cannot be read, this
  // check is left out and the paths stand as settled.
  struct stat executable {};
  if (::stat("/proc/self/exe", &executable) != 0) return {};
  for (const NamedResultFile& named : settled) {
    if (named.identity.exists && named.identity.device == executable.st_dev &&
        named.identity.inode == executable.st_ino) {
      return names(*named.file, named.as_given) + ", which is the test executable itself";
    }
  }
  return {};
}

namespace {
PrematureExitMarker* innermost_marker = nullptr;
}  // namespace

// Without a file, or when making it fails, path_ stays empty and the marker stays out of the
// chain, so remove() does nothing. error_ tells a failure from the plain absence of a file.
PrematureExitMarker::PrematureExitMarker(const std::optional<ResultFile>& file) {
  if (!file) return;
  Expected<UniqueFd> made = open_result_file(file->path, O_CREAT);
  if (!made) {
    error_ = made.error();
    return;
  }
  if (::futimens(made->get(), nullptr) != 0) {
    error_ = last_system_error();
    return;
  }
  path_ = file->path;
  file_ = std::move(made).value();
  previous_ = std::exchange(innermost_marker, this);
}

PrematureExitMarker::~PrematureExitMarker() {
  remove();
  // Markers must end in the reverse order of their making: only the innermost takes itself out of
  // the chain.
  if (innermost_marker == this) innermost_marker = previous_;
}

// Clearing path_ makes a second call do nothing, so an early removal and the destructor can both
// come here. lstat does not follow a link that has taken the marker's place, so such a link stays
// too.
void PrematureExitMarker::remove() noexcept {
  if (!path_) return;
  // Someone else's file by now (the engine's, another run's): it stays. The
  // descriptor held open keeps the inode number from passing on to a new file.
  struct stat made {};
  struct stat there {};
  if (::fstat(file_.get(), &made) == 0 && ::lstat(path_->c_str(), &there) == 0 &&
      made.st_dev == there.st_dev && made.st_ino == there.st_ino) {
    ::unlink(path_->c_str());
  }
  path_.reset();
  (void)file_.close();
}

// The marker stays at the head of the chain, so a repeated call does not go on to an outer
// marker's file.
void remove_premature_exit_marker() noexcept {
  if (innermost_marker != nullptr) innermost_marker->remove();
}

}  // namespace gild
