#include "gild/support/atomic_file.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "gild/file_io.hpp"
#include "golden_scratch.hpp"

namespace {

using gild::support::FileUpdate;
using golden_testing::ScratchDir;

// Sorted because a directory iterator promises no order; without it the comparisons with fixed
// lists could fail at random. Subdirectories are listed but not entered.
std::vector<std::string> entries_of(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

std::string content_of(const std::filesystem::path& path) {
  auto content = gild::detail::read_whole_file(path);
  EXPECT_TRUE(content) << path;
  return content ? *content : std::string();
}

// The word struct is needed because the function stat hides the type of the same name. If the call
// fails, the test is marked and the zeroed struct is returned.
struct stat status_of(const std::filesystem::path& path) {
  struct stat status {};
  EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
  return status;
}

// Far in the past, so that any write shows in the modification time.
void make_old(const std::filesystem::path& path) {
  // Element 0 is the access time, element 1 the modification time.
  const timespec times[2] = {{1'000'000'000, 0}, {1'000'000'000, 0}};
  // A failed ASSERT leaves only this helper; the calling test goes on.
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

TEST(UpdateFile, CreatesAMissingFileAndLeavesNothingElse) {
  const ScratchDir dir;
  const std::filesystem::path path = dir.path() / "new.exitcode";
  const auto update = gild::support::update_file(path, "3\n");
  ASSERT_TRUE(update);
  EXPECT_EQ(*update, FileUpdate::Written);
  EXPECT_EQ(content_of(path), "3\n");
  EXPECT_EQ(entries_of(dir.path()), std::vector<std::string>{"new.exitcode"});
}

TEST(UpdateFile, FileThatAlreadyHoldsTheContentIsNotTouched) {
  const ScratchDir dir;
  const std::filesystem::path path = dir.path() / "same.stdout";
  const std::string content("No\r\n\xff\x00", 6);
  ASSERT_FALSE(gild::detail::write_whole_file(path, content));
  make_old(path);
  const struct stat before = status_of(path);

  const auto update = gild::support::update_file(path, content);
  ASSERT_TRUE(update);
  EXPECT_EQ(*update, FileUpdate::Unchanged);
  const struct stat after = status_of(path);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
  EXPECT_EQ(after.st_ctim.tv_sec, before.st_ctim.tv_sec);
  EXPECT_EQ(after.st_ctim.tv_nsec, before.st_ctim.tv_nsec);
}

// Content that differs in any way, however slightly, replaces the file.
TEST(UpdateFile, DifferentContentReplacesTheFileByRenameAndKeepsItsPermissions) {
  struct Change {
    std::string old_content;
    std::string new_content;
  };
  const Change changes[] = {
      {"0\n", "2\n"}, {"0\n", "0"}, {"0\r\n", "0\n"}, {"", std::string("\x00", 1)}, {"No taviks.\n", ""},
  };
  for (const Change& change : changes) {
    SCOPED_TRACE(gild::quoted_text(change.old_content) + " -> " + gild::quoted_text(change.new_content));
    const ScratchDir dir;
    const std::filesystem::path path = dir.path() / "case.exitcode";
    ASSERT_FALSE(gild::detail::write_whole_file(path, change.old_content));
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    make_old(path);
    const struct stat before = status_of(path);

    const auto update = gild::support::update_file(path, change.new_content);
    ASSERT_TRUE(update);
    EXPECT_EQ(*update, FileUpdate::Written);
    EXPECT_EQ(content_of(path), change.new_content);
    const struct stat after = status_of(path);
    // A new inode: the old file was never truncated and rewritten in place.
    EXPECT_NE(after.st_ino, before.st_ino);
    EXPECT_NE(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    EXPECT_EQ(entries_of(dir.path()), std::vector<std::string>{"case.exitcode"});
  }
}

TEST(UpdateFile, ErrorsLeaveTheOldEntryAndNoTemporaryFile) {
  const ScratchDir dir;
  // A directory of that name cannot be replaced by a file.
  const std::filesystem::path taken = dir.path() / "taken.exitcode";
  // The inner directory makes the target non-empty, and its survival shows that nothing was
  // cleared away to make room.
  std::filesystem::create_directories(taken / "inside");
  auto update = gild::support::update_file(taken, "0\n");
  ASSERT_FALSE(update);
  // Error codes are equal only if value and category both match, so the same number in the generic
  // category would fail.
  EXPECT_EQ(update.error(), std::error_code(EISDIR, std::system_category()));
  EXPECT_TRUE(std::filesystem::is_directory(taken / "inside"));
  EXPECT_EQ(entries_of(dir.path()), std::vector<std::string>{"taken.exitcode"});

  // The missing parent must not be created on the way; the listing below would show it.
  update = gild::support::update_file(dir.path() / "no-such-dir" / "x.exitcode", "0\n");
  ASSERT_FALSE(update);
  EXPECT_EQ(update.error(), std::error_code(ENOENT, std::system_category()));
  EXPECT_EQ(entries_of(dir.path()), std::vector<std::string>{"taken.exitcode"});
}

// Caps the size of files this process may write, as a full disk would, for
// the life of the guard. SIGXFSZ is ignored so that the write fails instead.
class FileSizeCap {
 public:
  explicit FileSizeCap(rlim_t bytes) {
    EXPECT_EQ(::getrlimit(RLIMIT_FSIZE, &old_limit_), 0);
    // Set before the limit is lowered, so that no write over the cap can meet the default action,
    // which ends the process.
    old_handler_ = ::signal(SIGXFSZ, SIG_IGN);
    // Only the soft limit drops. An unprivileged process cannot raise a lowered hard limit again,
    // and the destructor has to restore the old values.
    const rlimit capped{bytes, old_limit_.rlim_max};
    EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &capped), 0);
  }
  // The limit and the signal action belong to the whole process; a copy would restore them a
  // second time, perhaps under another guard.
  FileSizeCap(const FileSizeCap&) = delete;
  FileSizeCap& operator=(const FileSizeCap&) = delete;
  // The limit goes back first, while the signal is still ignored.
  ~FileSizeCap() {
    ::setrlimit(RLIMIT_FSIZE, &old_limit_);
    ::signal(SIGXFSZ, old_handler_);
  }

 private:
  rlimit old_limit_{};
  void (*old_handler_)(int) = SIG_DFL;
};

TEST(UpdateFile, AWriteCutShortLeavesTheOldFileWhole) {
  const ScratchDir dir;
  const std::filesystem::path path = dir.path() / "list_empty.stdout";
  ASSERT_FALSE(gild::detail::write_whole_file(path, "old content\n"));
  const std::string longer(4096, 'x');
  gild::Expected<FileUpdate> update = FileUpdate::Unchanged;
  {
    const FileSizeCap cap(100);
    update = gild::support::update_file(path, longer);
  }
  ASSERT_FALSE(update);
  EXPECT_EQ(update.error(), std::error_code(EFBIG, std::system_category()));
  EXPECT_EQ(content_of(path), "old content\n");
  EXPECT_EQ(entries_of(dir.path()), std::vector<std::string>{"list_empty.stdout"});
}

}  // namespace

namespace {

// What other writers have beside the file -- another process's replacement
// under the name this thread's id would give, one an interrupted run left, a
// link planted under such a name -- is neither written through nor removed:
// the replacement is made under a name of its own.
TEST(UpdateFile, WhatOthersHaveBesideTheFileIsNeverWrittenThroughOrRemoved) {
  const ScratchDir dir;
  const std::filesystem::path path = dir.path() / "case.stdout";
  const std::filesystem::path outside = dir.path() / "outside";
  ASSERT_FALSE(gild::detail::write_whole_file(outside, "untouched\n"));
  const std::filesystem::path thread_named = gild::detail::replacement_path(path);
  ASSERT_FALSE(gild::detail::write_whole_file(thread_named, "another namespace's writer\n"));
  const std::filesystem::path planted = dir.path() / ".gild-planted.tmp";
  std::filesystem::create_symlink(outside, planted);

  for (const char* content : {"first\n", "second\n"}) {
    ASSERT_TRUE(gild::support::update_file(path, content));
    EXPECT_EQ(content_of(path), content);
  }
  EXPECT_EQ(content_of(outside), "untouched\n");
  EXPECT_EQ(content_of(thread_named), "another namespace's writer\n");
  EXPECT_EQ(std::filesystem::read_symlink(planted), outside);
  std::vector<std::string> expected{".gild-planted.tmp", thread_named.filename(), "case.stdout", "outside"};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(entries_of(dir.path()), expected);
}

// The replacement's name stays short whatever the file's: the longest name
// the file system takes is written.
TEST(UpdateFile, TheLongestNameTheFileSystemTakesIsWritten) {
  const ScratchDir dir;
  // 255 bytes is the usual limit for one name on Linux, so a replacement named by adding a suffix
  // to this one could not be created.
  const std::filesystem::path path = dir.path() / std::string(255, 'n');
  ASSERT_TRUE(gild::support::update_file(path, "content\n"));
  EXPECT_EQ(content_of(path), "content\n");
  EXPECT_EQ(entries_of(dir.path()), std::vector<std::string>{std::string(255, 'n')});
}

}  // namespace
