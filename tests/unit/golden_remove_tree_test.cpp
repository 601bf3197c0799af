#include "gild/support/remove_tree.hpp"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pwd.h>
#include <stdio.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>

#include "gild/unique_fd.hpp"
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

// Every file below `dir` with its content, by path relative to it.
std::map<std::string, std::string> files_below(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(dir)) {
    if (entry.is_regular_file()) {
      files[fs::relative(entry.path(), dir).string()] = golden_testing::file_content(entry.path());
    }
  }
  return files;
}

// A directory outside the tree with a file and a subdirectory.
fs::path make_outside(const fs::path& scratch) {
  fs::path outside = scratch / "outside";
  fs::create_directories(outside / "e");
  write_file(outside / "f0");
  write_file(outside / "e/g0");
  return outside;
}

TEST(RemoveTree, ARootThatIsALinkGoesAsALink) {
  const ScratchDir dir;
  const fs::path outside = make_outside(dir.path());
  const auto before = files_below(outside);
  const struct {
    const char* what;
    fs::path target;
  } links[] = {{"to a directory outside", outside},
               {"to a file outside", outside / "f0"},
               {"to nothing", dir.path() / "missing"}};
  for (const auto& link : links) {
    SCOPED_TRACE(link.what);
    const fs::path root = dir.path() / "root";
    fs::create_symlink(link.target, root);
    EXPECT_EQ(remove_tree(root), std::error_code());
    EXPECT_TRUE(is_gone(root));
    EXPECT_EQ(files_below(outside), before);
  }
}

// Deeper than any path the system takes whole, with a link to the outside
// directory on every level: each goes as a link.
TEST(RemoveTree, ADeepTreeGoesWithItsLinksAndNothingBeyondThem) {
  const ScratchDir dir;
  const fs::path outside = make_outside(dir.path());
  const auto before = files_below(outside);
  const fs::path root = dir.path() / "root";
  const int depth = 2500;  // two bytes a level ("/d"): past PATH_MAX (4096)
  const gild::detail::UniqueFd root_fd = [&] {
    fs::create_directory(root);
    return gild::detail::UniqueFd(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  }();
  ASSERT_TRUE(root_fd);
  // Made by descriptor, since the paths grow too long for the system.
  gild::detail::UniqueFd level(::dup(root_fd.get()));
  for (int i = 0; i < depth; ++i) {
    ASSERT_EQ(::symlinkat(outside.c_str(), level.get(), "to-outside"), 0);
    ASSERT_EQ(::close(::openat(level.get(), "file", O_WRONLY | O_CREAT | O_CLOEXEC, 0600)), 0);
    ASSERT_EQ(::mkdirat(level.get(), "d", 0700), 0);
    level = gild::detail::UniqueFd(::openat(level.get(), "d", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    ASSERT_TRUE(level);
  }
  EXPECT_EQ(remove_tree(root), std::error_code());
  EXPECT_TRUE(is_gone(root));
  EXPECT_EQ(files_below(outside), before);
}

// Swaps a directory of the tree for a link to the outside directory
// (renameat2 RENAME_EXCHANGE, so that no moment sees neither) from a thread of
// its own, the first time `events` (inotify) happen on the directory: as the
// walk opens it to list it, or as it removes the first entry it listed.
class SwapOnEvent {
 public:
  SwapOnEvent(const fs::path& directory, const fs::path& link, std::uint32_t events)
      : inotify_(::inotify_init1(IN_CLOEXEC)) {
    int ends[2];
    EXPECT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    stop_read_.reset(ends[0]);
    stop_write_.reset(ends[1]);
    EXPECT_GE(::inotify_add_watch(inotify_.get(), directory.c_str(), events), 0);
    thread_ = std::thread([this, directory, link] {
      pollfd polled[2] = {{inotify_.get(), POLLIN, 0}, {stop_read_.get(), POLLIN, 0}};
      // Bounded, so that a walk that never comes cannot hang the test.
      if (::poll(polled, 2, 60'000) <= 0 || polled[0].revents == 0) return;
      swapped_ = ::renameat2(AT_FDCWD, directory.c_str(), AT_FDCWD, link.c_str(), RENAME_EXCHANGE) == 0;
    });
  }
  SwapOnEvent(const SwapOnEvent&) = delete;
  SwapOnEvent& operator=(const SwapOnEvent&) = delete;
  ~SwapOnEvent() { stop(); }

  // Ends the thread; whether it swapped.
  bool stop() {
    if (thread_.joinable()) {
      static_cast<void>(::write(stop_write_.get(), "x", 1));
      thread_.join();
    }
    return swapped_;
  }

 private:
  gild::detail::UniqueFd inotify_;
  gild::detail::UniqueFd stop_read_;
  gild::detail::UniqueFd stop_write_;
  std::atomic<bool> swapped_{false};
  std::thread thread_;
};

// A process still at work in the tree swaps a directory for a link to an
// outside directory that holds the same names, while the walk is at that
// directory. Many files in it, so that the swap comes while the walk is still
// there. Whenever it comes, nothing outside is removed, and the tree goes:
// the link as a link, the directory's own entries through the walk's
// descriptor of it.
TEST(RemoveTree, ADirectorySwappedForALinkDuringTheWalkNeverLeadsOutOfTheTree) {
  const struct {
    const char* when;
    std::uint32_t events;
  } swaps[] = {{"as the walk opens it", IN_OPEN}, {"once its first entry is removed", IN_DELETE}};
  constexpr int files = 3000;
  for (const auto& swap : swaps) {
    SCOPED_TRACE(swap.when);
    const ScratchDir dir;
    const fs::path outside = dir.path() / "outside";
    const fs::path root = dir.path() / "root";
    for (const fs::path& tree : {outside, root / "d"}) {
      fs::create_directories(tree / "e");
      for (int i = 0; i < files; ++i) write_file(tree / ("f" + std::to_string(i)));
      for (int i = 0; i < 100; ++i) write_file(tree / "e" / ("g" + std::to_string(i)));
    }
    const auto before = files_below(outside);
    // Beside the tree, on its file system: what the exchange puts in d's place.
    const fs::path link = dir.path() / "link";
    fs::create_directory_symlink(outside, link);

    SwapOnEvent swapper(root / "d", link, swap.events);
    const std::error_code error = remove_tree(root);
    const bool swapped = swapper.stop();

    EXPECT_EQ(files_below(outside), before) << (swapped ? "swapped" : "not swapped");
    EXPECT_EQ(error, std::error_code());
    EXPECT_TRUE(is_gone(root));
  }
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
