/*
 * Checks the file operations beneath the result files: replacing a file whole, appending,
 * touching, and keeping a marker file while a process runs. Each test works in its own scratch
 * directory and looks at what is left there afterwards, stray temporary files included. Failures
 * come back as error codes. The markers share state across the process, with the innermost live
 * one being the one that an early removal acts on.
 */
#include "report/result_files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "golden_scratch.hpp"

namespace {

namespace fs = std::filesystem;
using golden_testing::file_content;
using golden_testing::ScratchDir;

// The stream is a temporary, so the text is flushed and the file closed before the function
// returns.
void write_text(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

std::vector<std::string> names_in(const fs::path& dir) {
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir))
    names.push_back(entry.path().filename());
  // Directory iteration has no set order, so the names are sorted to make them comparable.
  std::sort(names.begin(), names.end());
  return names;
}

std::optional<gild::ResultFile> marker_file(const fs::path& path) {
  return gild::ResultFile{path, "TEST_PREMATURE_EXIT_FILE"};
}

TEST(ReplaceFile, NewAndExistingFilesGetTheWholeContentAndNoTemporaryStays) {
  const ScratchDir dir;
  const fs::path target = dir.path() / "test.xml";
  ASSERT_FALSE(gild::replace_file(target, "first"));
  EXPECT_EQ(file_content(target), "first");
  ASSERT_FALSE(gild::replace_file(target, "second, longer than the first"));
  EXPECT_EQ(file_content(target), "second, longer than the first");
  // Empty content is a valid document: the file stays, with zero bytes.
  ASSERT_FALSE(gild::replace_file(target, ""));
  EXPECT_EQ(file_content(target), "");
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"test.xml"});
}

TEST(ReplaceFile, AReaderOfTheOldFileKeepsTheOldContent) {
  // A rename swaps whole files: a reader that opened the old one never sees
  // the new bytes mixed into it.
  const ScratchDir dir;
  const fs::path target = dir.path() / "test.xml";
  write_text(target, "old document");
  // The file is opened before the replacement and read after it, so the stream still refers to the
  // old file, which lives on without a name.
  std::ifstream reader(target, std::ios::binary);
  ASSERT_FALSE(gild::replace_file(target, "new document, of another length"));
  std::ostringstream seen;
  seen << reader.rdbuf();
  EXPECT_EQ(seen.str(), "old document");
  EXPECT_EQ(file_content(target), "new document, of another length");
}

TEST(ReplaceFile, APlantedLinkAtTheTemporaryNameIsNotFollowed) {
  const ScratchDir dir;
  const fs::path target = dir.path() / "test.xml";
  const fs::path victim = dir.path() / "victim";
  write_text(victim, "keep me");
  // The temporary file sits beside the target and is named after the thread id: thread 4321 uses
  // .gild-4321.tmp. The test rebuilds that name, so the two have to change together. Writing
  // through the link would overwrite victim.
  fs::create_symlink(victim, dir.path() / (".gild-" + std::to_string(::gettid()) + ".tmp"));
  ASSERT_FALSE(gild::replace_file(target, "document"));
  EXPECT_EQ(file_content(victim), "keep me");
  EXPECT_EQ(file_content(target), "document");
  // The link is gone too. Had the operation used another temporary name, the link would still be
  // listed here.
  EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"test.xml", "victim"}));
}

TEST(ReplaceFile, FailuresAreErrorValuesAndLeaveNothingBehind) {
  const ScratchDir dir;
  const std::error_code missing_dir = gild::replace_file(dir.path() / "no such dir" / "test.xml", "x");
  EXPECT_EQ(missing_dir, std::errc::no_such_file_or_directory);

  fs::create_directory(dir.path() / "a directory");
  const std::error_code onto_directory = gild::replace_file(dir.path() / "a directory", "x");
  // A file cannot be renamed over a directory, so this fails only at the last step, when the
  // temporary file already exists and has to be removed again.
  EXPECT_EQ(onto_directory, std::errc::is_a_directory);
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"a directory"});
  EXPECT_TRUE(fs::is_empty(dir.path() / "a directory"));
}

TEST(AppendToFile, CreatesThenAppends) {
  const ScratchDir dir;
  const fs::path warnings = dir.path() / "warnings";
  ASSERT_FALSE(gild::append_to_file(warnings, "one\n"));
  ASSERT_FALSE(gild::append_to_file(warnings, "two\n"));
  EXPECT_EQ(file_content(warnings), "one\ntwo\n");
  EXPECT_EQ(gild::append_to_file(dir.path() / "none" / "warnings", "x"),
            std::errc::no_such_file_or_directory);
}

TEST(TouchFile, CreatesAnEmptyFileOrRenewsTheTimeOfAnExistingOne) {
  const ScratchDir dir;
  const fs::path status = dir.path() / "status";
  ASSERT_FALSE(gild::touch_file(status));
  EXPECT_TRUE(fs::is_regular_file(status));
  EXPECT_EQ(file_content(status), "");

  write_text(status, "content");
  // Access and modification time both become one second after the epoch, so any renewal gives a
  // larger value without the test having to wait.
  const timespec long_ago[2] = {{1, 0}, {1, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, status.c_str(), long_ago, 0), 0);
  ASSERT_FALSE(gild::touch_file(status));
  // The keyword struct is needed because a function named stat hides the type.
  struct stat after {};
  ASSERT_EQ(::stat(status.c_str(), &after), 0);
  EXPECT_GT(after.st_mtim.tv_sec, 1);
  EXPECT_EQ(file_content(status), "content");

  EXPECT_EQ(gild::touch_file(dir.path() / "none" / "status"), std::errc::no_such_file_or_directory);
}

TEST(TouchStatusFile, OnlyWhenThePlanNamesOne) {
  const ScratchDir dir;
  // Without a status file in the plan, touching is a success that does nothing.
  EXPECT_FALSE(gild::touch_status_file(gild::ShardPlan{0, 1, std::nullopt}));
  EXPECT_TRUE(fs::is_empty(dir.path()));
  EXPECT_FALSE(gild::touch_status_file(
      gild::ShardPlan{0, 1, gild::ResultFile{dir.path() / "status", "GILD_SHARD_STATUS_FILE"}}));
  EXPECT_TRUE(fs::exists(dir.path() / "status"));
}

TEST(PrematureExitMarker, ExistsExactlyWhileTheMarkerLives) {
  const ScratchDir dir;
  const fs::path marker_path = dir.path() / "premature";
  {
    // The marker's destructor removes the file at the closing brace, so the block sets its
    // lifetime.
    const gild::PrematureExitMarker marker(marker_file(marker_path));
    EXPECT_FALSE(marker.error());
    EXPECT_TRUE(fs::exists(marker_path));
  }
  EXPECT_FALSE(fs::exists(marker_path));
}

TEST(PrematureExitMarker, RemovedEarlyForAProcessThatEndsWithoutReturning) {
  const ScratchDir dir;
  const fs::path outer_path = dir.path() / "outer";
  const fs::path inner_path = dir.path() / "inner";
  const gild::PrematureExitMarker outer(marker_file(outer_path));
  {
    const gild::PrematureExitMarker inner(marker_file(inner_path));
    // The call names no marker and takes the innermost, here inner. The destructor of inner then
    // finds its file already gone and must leave outer alone.
    gild::remove_premature_exit_marker();
    EXPECT_FALSE(fs::exists(inner_path));
    EXPECT_TRUE(fs::exists(outer_path));
  }
  // The inner one gone, the outer one is the innermost again.
  gild::remove_premature_exit_marker();
  EXPECT_FALSE(fs::exists(outer_path));
}

TEST(PrematureExitMarker, NothingWithoutAFileAndAnErrorWhenItCannotBeMade) {
  const ScratchDir dir;
  {
    const gild::PrematureExitMarker unasked(std::nullopt);
    EXPECT_FALSE(unasked.error());
  }
  const gild::PrematureExitMarker impossible(marker_file(dir.path() / "none" / "premature"));
  // The constructor cannot return an error, so it is kept in the object for the caller to ask.
  EXPECT_EQ(impossible.error(), std::errc::no_such_file_or_directory);
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

TEST(PrematureExitMarker, AFileThatReplacedTheMarkerStays) {
  const ScratchDir dir;
  const fs::path marker_path = dir.path() / "premature";
  {
    const gild::PrematureExitMarker marker(marker_file(marker_path));
    ASSERT_TRUE(fs::exists(marker_path));
    fs::remove(marker_path);
    // The path is the same but the file is another one. Removing by path alone would delete it, so
    // the marker has to recognise the file it made.
    write_text(marker_path, "someone else's");
  }
  EXPECT_EQ(file_content(marker_path), "someone else's");
}

}  // namespace
