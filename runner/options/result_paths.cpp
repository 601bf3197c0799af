/*
 * Turns the result file paths in the settings into final ones before a run, or stops it with one
 * message. settle_result_files gathers the files that are set, and settle() rewrites each path
 * through resolve() and notes the identity of what is there. Each identity is compared with those
 * before it, and at the end all of them with the running executable. The first problem ends the
 * work, leaving the paths settled so far rewritten.
 */
#include "options/result_paths.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <utility>
#include <vector>

#include "gild/error.hpp"

namespace gild {
namespace {

// How two result files are told apart: an existing file by its device and
// inode, links and all; one still to be made by its resolved path.
struct FileIdentity {
  // While this is false, device and inode hold nothing and path alone tells files apart.
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
  std::filesystem::path path;

  bool same_as(const FileIdentity& other) const {
    if (exists != other.exists) return false;
    return exists ? device == other.device && inode == other.inode : path == other.path;
  }
};

struct NamedResultFile {
  ResultFile* file;
  std::filesystem::path as_given;
  FileIdentity identity;
};

// A result file left out of this list is neither resolved nor compared with the others, so a new
// setting that names one belongs here. Files that are not set are passed over.
std::vector<ResultFile*> result_files_of(RunSettings& settings) {
  std::vector<ResultFile*> files;
  for (std::optional<ResultFile>* file :
       {&settings.junit_file, &settings.json_file, &settings.premature_exit_file, &settings.warnings_file,
        &settings.log_file, &settings.rerun_failed_file}) {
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
  // Each round resolves what exists, then follows a last link whose target is missing, which
  // weakly_canonical leaves alone. Most paths end in round 0, where lstat finds no link. The bound
  // also ends a chain that never reaches a plain name.
  for (int links = 0; !error && links <= most_links; ++links) {
    resolved = std::filesystem::weakly_canonical(resolved, error);
    struct stat status {};
    if (error || ::lstat(resolved.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) break;
    const std::filesystem::path target = std::filesystem::read_symlink(resolved, error);
    resolved = target.is_absolute() ? target : resolved.parent_path() / target;
    if (links == most_links) error = system_error_code(ELOOP);
  }
  if (error) return error;
  return resolved;
}

// The path made absolute and its links resolved; the identity of what is there.
Expected<FileIdentity, RunStop> settle(ResultFile& file) {
  const std::filesystem::path as_given = file.path;
  Expected<std::filesystem::path> resolved = resolve(file.path);
  if (!resolved) return RunStop{names(file, as_given) + ": " + describe_error(resolved.error())};
  // Written back before the checks below, which is why the messages use as_given.
  file.path = *resolved;

  FileIdentity identity{.path = file.path};
  struct stat status {};
  if (::stat(file.path.c_str(), &status) != 0) return identity;
  // A directory, a FIFO or a device such as /dev/null is refused here.
  if (!S_ISREG(status.st_mode)) return RunStop{names(file, as_given) + ", which is not a regular file"};
  identity.exists = true;
  identity.device = status.st_dev;
  identity.inode = status.st_ino;
  return identity;
}

}  // namespace

Expected<void, RunStop> settle_result_files(RunSettings& settings) {
  std::vector<NamedResultFile> settled;
  for (ResultFile* file : result_files_of(settings)) {
    const std::filesystem::path as_given = file->path;
    Expected<FileIdentity, RunStop> identity = settle(*file);
    if (!identity) return std::move(identity).error();
    // For files A, B and C this compares B with A, then C with A and B, so each pair is met once
    // and the message names the earlier one first.
    for (const NamedResultFile& earlier : settled) {
      if (earlier.identity.same_as(*identity)) {
        return RunStop{std::string(earlier.file->named_by) + " and " + std::string(file->named_by) +
                       " name the same file, " + file->path.string()};
      }
    }
    settled.push_back({file, as_given, std::move(identity).value()});
  }
  struct stat executable {};
  if (::stat("/proc/self/exe", &executable) != 0) return {};
  for (const NamedResultFile& named : settled) {
    // A file still to be made cannot be the running executable, so only existing ones are
    // compared.
    if (named.identity.exists && named.identity.device == executable.st_dev &&
        named.identity.inode == executable.st_ino) {
      return RunStop{names(*named.file, named.as_given) + ", which is the test executable itself"};
    }
  }
  return {};
}

}  // namespace gild
