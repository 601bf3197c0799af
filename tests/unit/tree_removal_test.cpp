// The runner's own removal of a case's directory: everything below goes,
// whatever a case made read-only or unreadable, and no link is followed.

#include "process/tree_removal.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "golden_scratch.hpp"
#include "process/private_directory.hpp"

namespace {

namespace fs = std::filesystem;
using golden_testing::ScratchDir;

// The temporary stream closes at the end of the statement, so the data is written before the
// caller goes on.
void write_file(const fs::path& path) { std::ofstream(path) << "data"; }

// Looks at the entry itself, not at a link's target: a plain exists() would call a dangling link
// gone.
bool is_gone(const fs::path& path) { return !fs::exists(fs::symlink_status(path)); }

TEST(TreeRemoval, RemovesEverythingBelowAndFollowsNoLink) {
  const ScratchDir dir;
  // Lies beside root, not below it, so it can only be harmed through the links made further down.
  const fs::path outside = dir.path() / "outside";
  fs::create_directories(outside / "inner");
  write_file(outside / "keep");
  const fs::path root = dir.path() / "root";
  fs::create_directories(root / "a/b/c");
  write_file(root / ".hidden");
  write_file(root / "a/b/c/file");
  fs::create_directory_symlink(outside, root / "a/to_outside");
  fs::create_symlink(outside / "keep", root / "to_file");
  fs::create_symlink(root / "missing", root / "dangling");
  ::mkfifo((root / "fifo").c_str(), 0600);
  // What a case may leave: a directory its owner may not write, one it may
  // not even read.
  fs::create_directories(root / "locked/deeper");
  // The file comes before the modes are taken away, and those go from the inside out: once locked
  // has mode 0, an ordinary owner can no longer reach deeper through it.
  write_file(root / "locked/deeper/file");
  ::chmod((root / "locked/deeper").c_str(), 0500);
  ::chmod((root / "locked").c_str(), 0);
  ::chmod(root.c_str(), 0500);

  // The result tests true on an error, so false means that the removal worked.
  EXPECT_FALSE(gild::remove_tree(root.string()));
  EXPECT_TRUE(is_gone(root));
  EXPECT_TRUE(fs::exists(outside / "keep"));
  EXPECT_TRUE(fs::exists(outside / "inner"));
}

TEST(TreeRemoval, AnEmptyOrMissingDirectoryIsNoError) {
  const ScratchDir dir;
  fs::create_directory(dir.path() / "empty");
  EXPECT_FALSE(gild::remove_tree((dir.path() / "empty").string()));
  EXPECT_TRUE(is_gone(dir.path() / "empty"));
  EXPECT_FALSE(gild::remove_tree((dir.path() / "never").string()));
}

TEST(TreeRemoval, ARootThatIsALinkIsNotFollowed) {
  const ScratchDir dir;
  fs::create_directory(dir.path() / "target");
  write_file(dir.path() / "target/keep");
  fs::create_directory_symlink(dir.path() / "target", dir.path() / "link");
  // Here an error is expected: a link given as the root is refused, and what it points to keeps
  // its file.
  EXPECT_TRUE(gild::remove_tree((dir.path() / "link").string()));
  EXPECT_TRUE(fs::exists(dir.path() / "target/keep"));
}

TEST(PrivateDirectory, IsMadeInsideItsParentAndGoesWithItsOwner) {
  const ScratchDir dir;
  // Declared outside the block so that the path can still be checked after its owner has ended.
  std::string path;
  {
    gild::Expected<gild::PrivateDirectory> made = gild::PrivateDirectory::make(dir.path().string(), "case-");
    ASSERT_TRUE(made);
    path = made->path();
    EXPECT_EQ(fs::path(path).parent_path(), dir.path());
    EXPECT_EQ(fs::path(path).filename().string().substr(0, 5), "case-");
    EXPECT_EQ(fs::status(path).permissions(), fs::perms::owner_all);
    // Leaves something inside, so the owner's end has to remove a directory that is not empty.
    write_file(fs::path(path) / "left");
  }
  EXPECT_TRUE(is_gone(path));

  gild::Expected<gild::PrivateDirectory> released =
      gild::PrivateDirectory::make(dir.path().string(), "kept-");
  ASSERT_TRUE(released);
  path = released->path();
  // After release() the directory outlives its owner, until adopt() takes the path up again and
  // remove() deletes it.
  released->release();
  EXPECT_TRUE(fs::exists(path));
  EXPECT_FALSE(gild::PrivateDirectory::adopt(path).remove());
  EXPECT_TRUE(is_gone(path));
}

TEST(PrivateDirectory, ARelativeParentIsTakenFromTheWorkingDirectory) {
  const ScratchDir dir;
  const fs::path before = fs::current_path();
  fs::current_path(dir.path());
  gild::Expected<gild::PrivateDirectory> made = gild::PrivateDirectory::make(".", "case-");
  // The working directory belongs to the whole process. It is put back before the first assertion
  // that can leave the test, so that later tests don't start in a removed directory.
  fs::current_path(before);
  ASSERT_TRUE(made);
  // The 3 counts the characters of "/./": with a parent of /tmp/x the path starts with /tmp/x/./
  // and so stays valid after the working directory has changed back.
  EXPECT_EQ(made->path().substr(0, dir.path().string().size() + 3), dir.path().string() + "/./");
  EXPECT_TRUE(fs::is_directory(made->path()));
}

TEST(PrivateDirectory, AParentThatCannotHoldItIsAnError) {
  gild::Expected<gild::PrivateDirectory> made = gild::PrivateDirectory::make("/proc/self/no-such", "case-");
  ASSERT_FALSE(made);
  // The parent doesn't exist, and the system's own error reaches the caller unchanged.
  EXPECT_EQ(made.error(), std::errc::no_such_file_or_directory);
}

}  // namespace
