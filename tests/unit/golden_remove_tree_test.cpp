#include "gild/support/remove_tree.hpp"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include "golden_scratch.hpp"

namespace {

namespace fs = std::filesystem;
using gild::support::remove_tree;
using golden_testing::ScratchDir;

void write_file(const fs::path& path) { std::ofstream(path) << "data"; }

bool is_gone(const fs::path& path) { return !fs::exists(fs::symlink_status(path)); }

TEST(RemoveTree, RemovesEverythingBelowAndFollowsNoLink) {
  const ScratchDir dir;
  const fs::path outside = dir.path() / "outside";
  fs::create_directory(outside);
  write_file(outside / "keep");
  const fs::path root = dir.path() / "root";
  fs::create_directories(root / "a/b/c");
  fs::create_directory(root / "empty");
  write_file(root / ".hidden");
  write_file(root / "a/b/c/file");
  ASSERT_EQ(::mkfifo((root / "a/b/fifo").c_str(), 0600), 0);
  fs::create_directory_symlink(outside, root / "a/to-outside");
  fs::create_symlink("missing", root / "a/b/dangling");

  EXPECT_EQ(remove_tree(root), std::error_code());
  EXPECT_TRUE(is_gone(root));
  EXPECT_TRUE(fs::exists(outside / "keep"));
}

TEST(RemoveTree, ARootThatIsNotThereIsNoError) {
  const ScratchDir dir;
  EXPECT_EQ(remove_tree(dir.path() / "missing"), std::error_code());
}

// A user whom file modes bind: nobody when the tests run as root, else the
// tests' own user (nullopt then).
struct Unprivileged {
  uid_t uid;
  gid_t gid;
};

std::optional<Unprivileged> nobody() {
  const passwd* entry = ::getpwnam("nobody");
  if (entry == nullptr) return std::nullopt;
  return Unprivileged{entry->pw_uid, entry->pw_gid};
}

// Hands `path` and everything below it to `user`.
void give_to(const fs::path& path, const Unprivileged& user) {
  ASSERT_EQ(::lchown(path.c_str(), user.uid, user.gid), 0) << path;
  if (!fs::is_directory(fs::symlink_status(path))) return;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(path)) {
    ASSERT_EQ(::lchown(entry.path().c_str(), user.uid, user.gid), 0) << entry.path();
  }
}

// Runs `body` in a child process as an unprivileged user; the child exits
// with what `body` returns (0 for success). Gives `owned` to that user first.
class AsUnprivileged : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directory(writable);
    if (::geteuid() != 0) return;
    user_ = nobody();
    if (!user_) GTEST_SKIP() << "no user nobody to drop to";
    // The scratch directory must let that user through to what it owns.
    fs::permissions(scratch.path(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    give_to(writable, *user_);
  }

  void hand_over(const fs::path& owned) {
    if (user_) give_to(owned, *user_);
  }

  void expect_child_succeeds(const std::function<int()>& body) {
    EXPECT_EXIT(
        {
          if (user_ &&
              (::setgroups(0, nullptr) != 0 || ::setgid(user_->gid) != 0 || ::setuid(user_->uid) != 0)) {
            std::perror("dropping privileges");
            ::_exit(100);
          }
          ::_exit(body());
        },
        ::testing::ExitedWithCode(0), "");
  }

  ScratchDir scratch;
  // A directory the user may write in.
  const fs::path writable = scratch.path() / "writable";

 private:
  std::optional<Unprivileged> user_;
};

struct LockedRow {
  const char* what;
  fs::perms mode;  // of both locked directories
};

using RemoveTreeAsUser = AsUnprivileged;

TEST_F(RemoveTreeAsUser, DirectoriesThatForbidRemovalAreMadeWritableFirst) {
  const LockedRow rows[] = {
      {"read-only", fs::perms::owner_read | fs::perms::owner_exec},
      {"not listable", fs::perms::owner_write | fs::perms::owner_exec},
      {"no access at all", fs::perms::none},
  };
  for (const LockedRow& row : rows) {
    const fs::path root = writable / row.what;
    fs::create_directories(root / "locked/inner");
    write_file(root / "locked/inner/kept");
    write_file(root / "locked/file");
    hand_over(root);
    fs::permissions(root / "locked/inner", row.mode);
    fs::permissions(root / "locked", row.mode);
    // Shows that the tree resists: as the same user, a plain removal fails.
    expect_child_succeeds([&] {
      std::error_code plain;
      fs::remove_all(root / "locked", plain);
      return plain ? 0 : 2;
    });
    expect_child_succeeds([&] {
      const std::error_code error = remove_tree(root);
      if (error) std::fprintf(stderr, "%s: %s\n", row.what, error.message().c_str());
      return !error && is_gone(root) ? 0 : 1;
    });
    EXPECT_TRUE(is_gone(root)) << row.what;
  }
}

TEST_F(RemoveTreeAsUser, WhatCannotBeRemovedEvenThenIsAnErrorAndTheRestGoes) {
  // The home's parent is not writable: the home itself stays, emptied.
  const fs::path parent = scratch.path() / "parent";
  const fs::path home = parent / "home";
  fs::create_directories(home / "sub");
  write_file(home / "sub/file");
  hand_over(home);
  fs::permissions(parent, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read |
                              fs::perms::others_exec);
  expect_child_succeeds([&] {
    const std::error_code error = remove_tree(home);
    return error == std::error_code(EACCES, std::system_category()) && fs::is_empty(home) ? 0 : 1;
  });
  EXPECT_TRUE(fs::is_empty(home));
  fs::permissions(parent, fs::perms::owner_all);
}

// A tree deeper than the descriptors the process has left, with files and
// side branches on every level.
void make_deep_tree(const fs::path& root, int depth) {
  fs::path level = root;
  for (int i = 0; i < depth; ++i) {
    fs::create_directories(level / "side");
    write_file(level / "side/file");
    write_file(level / "file");
    level /= "d";
  }
  fs::create_directories(level);
}

// The lowest descriptor number that is free.
int lowest_free_descriptor() {
  const int probe = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  ::close(probe);
  return probe;
}

// Exits 0 when remove_tree takes `ours` away with one descriptor free, while
// std::filesystem::remove_all fails on `plain` under the same limit.
[[noreturn]] void remove_with_one_descriptor_left(const fs::path& plain, const fs::path& ours) {
  const auto limit = static_cast<rlim_t>(lowest_free_descriptor()) + 1;
  const rlimit only_one{limit, limit};
  if (::setrlimit(RLIMIT_NOFILE, &only_one) != 0) ::_exit(100);
  // Shows that the limit bites: a removal that holds a descriptor per level
  // fails under it.
  std::error_code plain_error;
  fs::remove_all(plain, plain_error);
  if (!plain_error) ::_exit(2);
  const std::error_code error = remove_tree(ours);
  ::_exit(!error && is_gone(ours) ? 0 : 1);
}

TEST(RemoveTree, OneFreeDescriptorIsEnough) {
  const ScratchDir dir;
  make_deep_tree(dir.path() / "plain", 24);
  make_deep_tree(dir.path() / "ours", 24);
  EXPECT_EXIT(remove_with_one_descriptor_left(dir.path() / "plain", dir.path() / "ours"),
              ::testing::ExitedWithCode(0), "");
}

}  // namespace
