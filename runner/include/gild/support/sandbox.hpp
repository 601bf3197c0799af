#pragma once
// A throw-away home for a case to run a tool in.

#include <chrono>
#include <filesystem>
#include <string_view>
#include <utility>

#include "gild/cleanup.hpp"
#include "gild/source_location.hpp"

namespace gild::support {

// How long the removal of a home at the end of its case waits for
// descriptors when the process has none to spare: cases running at once close
// theirs when their tools end.
inline constexpr std::chrono::seconds home_removal_descriptor_wait{5};

// A directory ".tmp" + six random letters or digits in the system's temporary
// directory ($TMPDIR, else /tmp), made empty. Removed with everything in it
// when its owner ends, passed or failed, or by gild::run_cleanups() when the
// process ends first. A removal at the end of the case that fails for want of
// a descriptor is tried again each time the support tier closes some
// (closed_descriptors.hpp), for home_removal_descriptor_wait at most; the
// clean-up does not wait. A home that cannot be removed is named in one
// warning line on standard error; the case's result stays what it was.
// Creation errors fail the case as unexpected errors naming the path that
// could not be made.
class SandboxHome {
 public:
  explicit SandboxHome(gild::SourceLocation where = gild::SourceLocation::current());
  SandboxHome(const SandboxHome&) = delete;
  SandboxHome& operator=(const SandboxHome&) = delete;

  const std::filesystem::path& path() const noexcept { return directory_.path(); }

  // Writes `content` to the file at `relative` below the home, making the
  // directories on the way.
  void write_file(const std::filesystem::path& relative, std::string_view content,
                  gild::SourceLocation where = gild::SourceLocation::current()) const;

 private:
  // A member of its own, so the directory goes even when the constructor
  // fails after making it.
  class OwnedDirectory {
   public:
    explicit OwnedDirectory(std::filesystem::path path) : path_(std::move(path)) {}
    OwnedDirectory(const OwnedDirectory&) = delete;
    OwnedDirectory& operator=(const OwnedDirectory&) = delete;
    ~OwnedDirectory();
    const std::filesystem::path& path() const noexcept { return path_; }

   private:
    std::filesystem::path path_;
  };

  // Declared first, so that it ends last: while the removal waits for
  // descriptors, the process may still end, and the clean-up must be there.
  gild::CleanupRegistration removal_at_exit_;
  OwnedDirectory directory_;
};

// The system's temporary directory (TMPDIR as the run started, else /tmp),
// made absolute.
std::filesystem::path temp_directory();

}  // namespace gild::support
