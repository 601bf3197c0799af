#include "gild/support/replacement_file.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "golden_scratch.hpp"

namespace {

namespace fs = std::filesystem;
using gild::support::create_replacement;
using gild::support::replacement_name;
using golden_testing::file_content;
using golden_testing::ScratchDir;

TEST(ReplacementName, IsHiddenShortAndDrawnFromTheAlphabet) {
  const std::regex shape(R"(\.gild-[a-z2-7]{16}\.tmp)");
  for (int i = 0; i < 100; ++i) {
    const std::string name = replacement_name();
    EXPECT_TRUE(std::regex_match(name, shape)) << name;
  }
}

// Nothing of the thread or the process goes into a name: threads drawing at
// once, as processes in two PID namespaces with the same thread ids would,
// never draw the same one.
TEST(ReplacementName, NamesDrawnAtOnceByManyThreadsAllDiffer) {
  constexpr std::size_t threads = 8;
  constexpr std::size_t per_thread = 2000;
  std::vector<std::vector<std::string>> drawn(threads);
  {
    std::vector<std::jthread> drawers;
    drawers.reserve(threads);
    for (auto& names : drawn) {
      drawers.emplace_back([&names] {
        for (std::size_t i = 0; i < per_thread; ++i) names.push_back(replacement_name());
      });
    }
  }
  std::set<std::string> distinct;
  for (const auto& names : drawn) distinct.insert(names.begin(), names.end());
  EXPECT_EQ(distinct.size(), threads * per_thread);
}

// Draws the given names in turn, then fresh ones; counts the draws.
struct ScriptedNames {
  std::vector<std::string> first;
  std::size_t drawn = 0;
  std::string operator()() {
    const std::size_t index = drawn++;
    return index < first.size() ? first[index] : replacement_name();
  }
};

std::string link_target(const fs::path& path) { return fs::read_symlink(path).string(); }

// Another writer's file, the file an interrupted run left, a link planted to a
// file outside, a dangling link, a FIFO and a directory: each name is passed
// over, and what stands under it stays as it was.
TEST(CreateReplacement, ATakenNameIsNeitherOpenedNorRemoved) {
  const ScratchDir dir;
  const fs::path target = dir.path() / "case.stdout";
  const fs::path outside = dir.path() / "outside";
  std::ofstream(outside) << "untouched\n";
  std::ofstream(dir.path() / ".gild-live.tmp") << "another writer's\n";
  std::ofstream(dir.path() / ".gild-stale.tmp") << "stale\n";
  fs::create_symlink(outside, dir.path() / ".gild-link.tmp");
  fs::create_symlink(dir.path() / "missing", dir.path() / ".gild-dangling.tmp");
  ASSERT_EQ(::mkfifo((dir.path() / ".gild-fifo.tmp").c_str(), 0600), 0);
  fs::create_directory(dir.path() / ".gild-dir.tmp");
  ScriptedNames names{{".gild-live.tmp", ".gild-stale.tmp", ".gild-link.tmp", ".gild-dangling.tmp",
                       ".gild-fifo.tmp", ".gild-dir.tmp"}};

  auto replacement = create_replacement(target, std::ref(names));
  ASSERT_TRUE(replacement) << replacement.error().message();
  EXPECT_EQ(names.drawn, 7u);
  EXPECT_EQ(replacement->path.parent_path(), dir.path());
  EXPECT_TRUE(replacement->path.filename().string().starts_with(".gild-"));
  ASSERT_EQ(::write(replacement->fd.get(), "new", 3), 3);
  EXPECT_EQ(file_content(replacement->path), "new");
  EXPECT_EQ(file_content(outside), "untouched\n");
  EXPECT_EQ(file_content(dir.path() / ".gild-live.tmp"), "another writer's\n");
  EXPECT_EQ(file_content(dir.path() / ".gild-stale.tmp"), "stale\n");
  EXPECT_EQ(link_target(dir.path() / ".gild-link.tmp"), outside.string());
  EXPECT_EQ(link_target(dir.path() / ".gild-dangling.tmp"), (dir.path() / "missing").string());
  EXPECT_TRUE(fs::is_fifo(dir.path() / ".gild-fifo.tmp"));
  EXPECT_TRUE(fs::is_directory(dir.path() / ".gild-dir.tmp"));
  EXPECT_FALSE(fs::exists(target));
}

TEST(CreateReplacement, GivesUpWithEexistWhenEveryNameItDrawsIsTaken) {
  const ScratchDir dir;
  std::ofstream(dir.path() / ".gild-taken.tmp") << "kept\n";
  ScriptedNames names{
      std::vector<std::string>(gild::support::replacement_name_attempts + 5, ".gild-taken.tmp")};
  const auto replacement = create_replacement(dir.path() / "case.stdout", std::ref(names));
  ASSERT_FALSE(replacement);
  EXPECT_EQ(replacement.error(), std::error_code(EEXIST, std::system_category()));
  EXPECT_EQ(names.drawn, std::size_t{gild::support::replacement_name_attempts});
  EXPECT_EQ(file_content(dir.path() / ".gild-taken.tmp"), "kept\n");
}

// A folder that is not there does not become one by drawing again.
TEST(CreateReplacement, AnotherErrorEndsAtTheFirstDraw) {
  const ScratchDir dir;
  ScriptedNames names;
  const auto replacement = create_replacement(dir.path() / "missing" / "case.stdout", std::ref(names));
  ASSERT_FALSE(replacement);
  EXPECT_EQ(replacement.error(), std::error_code(ENOENT, std::system_category()));
  EXPECT_EQ(names.drawn, 1u);
}

}  // namespace
