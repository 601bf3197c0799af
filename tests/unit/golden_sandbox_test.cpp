/*
 * Checks that a sandbox home is a new directory below TMPDIR, that it goes when its scope is left,
 * by an exception too, and that failures name the path and the caller's line. The fixture points
 * TMPDIR at a scratch directory, so finding that directory empty afterwards shows that no home was
 * left behind. SandboxHome starts empty, while TavikHome also holds a settings file. Tests that
 * need another TMPDIR lay a second override over the fixture's before they make a home.
 */
#include "gild/support/sandbox.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <regex>
#include <stdexcept>
#include <string>

#include "gild/file_io.hpp"
#include "golden_scratch.hpp"
#include "golden_support/paths.hpp"
#include "golden_support/tavik_home.hpp"

namespace {

using golden_testing::EnvOverride;
using golden_testing::failure_of;
using golden_testing::ScratchDir;

// Throws when the path does not exist, so a parent directory removed by mistake fails the test
// instead of passing as empty.
bool is_empty_dir(const std::filesystem::path& path) { return std::filesystem::is_empty(path); }

class Sandbox : public ::testing::Test {
 protected:
  // Must stay declared before tmpdir, whose initializer reads its path.
  ScratchDir temp;
  EnvOverride tmpdir{"TMPDIR", temp.path().string()};
};

TEST_F(Sandbox, HomeIsANewDotTmpDirectoryInTmpdirWithTheSettingsFile) {
  // Declared outside the block because the path is checked after the home is gone.
  std::filesystem::path seen;
  {
    const golden::TavikHome home;
    seen = home.path();
    EXPECT_TRUE(home.path().is_absolute());
    EXPECT_EQ(home.path().parent_path(), temp.path());
    EXPECT_TRUE(std::regex_match(home.path().filename().string(), std::regex(R"(\.tmp[A-Za-z0-9]{6})")))
        << home.path();
    const auto settings = gild::detail::read_whole_file(home.path() / ".claude/settings.json");
    ASSERT_TRUE(settings.has_value());
    EXPECT_EQ(*settings, golden::settings_text(golden::slash_text(golden::default_tool_path())));
    // Counts the top level only, where .claude is the single entry; {} is the end iterator.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(home.path()), {}), 1);
  }
  EXPECT_FALSE(std::filesystem::exists(seen));
  EXPECT_TRUE(is_empty_dir(temp.path()));
}

TEST_F(Sandbox, SettingsNameTheDefaultToolWhateverTavikBinarySays) {
  const EnvOverride binary("TAVIK_BINARY", "/opt/other");
  const golden::TavikHome home;
  // The path is spelled out instead of taken from default_tool_path(), so that the default is held
  // against a fixed text.
  EXPECT_EQ(*gild::detail::read_whole_file(home.path() / ".claude/settings.json"),
            golden::settings_text(std::string(GILD_SOURCE_DIR) + "/target/debug/tavik.exe"));
}

TEST_F(Sandbox, EveryHomeIsItsOwn) {
  const gild::support::SandboxHome first;
  const gild::support::SandboxHome second;
  EXPECT_NE(first.path(), second.path());
}

// The support tier's home starts empty; write_file makes the way to a file
// and fails, at the caller, naming the path it could not make.
TEST_F(Sandbox, SupportHomeStartsEmptyAndWriteFileMakesTheWayToItsFile) {
  const gild::support::SandboxHome home;
  EXPECT_TRUE(is_empty_dir(home.path()));
  home.write_file("a/b/settings.json", "{}");
  // The second write replaces the first; the count of 1 below shows that no other file stays
  // beside it.
  home.write_file("a/b/settings.json", "{\"x\":1}");
  EXPECT_EQ(gild::detail::read_whole_file(home.path() / "a/b/settings.json").value(), "{\"x\":1}");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(home.path() / "a/b"), {}), 1);

  // In the first row a regular file stands where a directory is needed, so the failure names that
  // file and not the longer path asked for. In the second a directory stands where the file should
  // go, and the target itself is named.
  const struct {
    const char* relative;
    std::string made_path;  // the path the failure names
  } rows[] = {
      {"a/b/settings.json/inner", (home.path() / "a/b/settings.json").string()},
      {"a/b", (home.path() / "a/b").string()},
  };
  for (const auto& row : rows) {
    // Counts on the write_file call staying on the very next line.
    const auto expected_line = __LINE__ + 1;
    const gild::Failure failure = failure_of([&] { home.write_file(row.relative, "x"); });
    EXPECT_TRUE(failure.message().starts_with("unexpected error: " + row.made_path + ": "))
        << failure.message();
    EXPECT_EQ(failure.where().line(), expected_line) << row.relative;
  }
}

TEST_F(Sandbox, RemovedWithWhatTheToolWroteWhenAFailureLeavesTheCase) {
  // The failure is thrown while the home is in scope, so unwinding destroys it before the
  // exception is caught. The read-only file and the link to the root directory must both go, the
  // link without being followed.
  EXPECT_THROW(
      {
        const gild::support::SandboxHome home;
        std::filesystem::create_directories(home.path() / ".qev/tavikry/x/deep");
        std::ofstream(home.path() / ".qev/tavikry/x/deep/file") << "data";
        ::chmod((home.path() / ".qev/tavikry/x/deep/file").c_str(), 0400);
        std::filesystem::create_symlink("/", home.path() / "link-to-root");
        gild::fail("case failed");
      },
      gild::Failure);
  EXPECT_TRUE(is_empty_dir(temp.path()));
  EXPECT_TRUE(std::filesystem::exists("/"));
}

TEST_F(Sandbox, RemovedWhenAnyExceptionLeavesTheCase) {
  EXPECT_THROW(
      {
        const gild::support::SandboxHome home;
        throw std::runtime_error("not a failure");
      },
      std::runtime_error);
  EXPECT_TRUE(is_empty_dir(temp.path()));
}

TEST_F(Sandbox, RelativeTmpdirStillGivesAnAbsoluteHome) {
  const std::filesystem::path relative = std::filesystem::relative(temp.path());
  const EnvOverride tmp("TMPDIR", relative.string());
  const gild::support::SandboxHome home;
  EXPECT_TRUE(home.path().is_absolute());
  // Compares the directories themselves and not their spelling, since a home made from a relative
  // TMPDIR may have ".." in its path.
  EXPECT_TRUE(std::filesystem::equivalent(home.path().parent_path(), temp.path()));
}

// A directory below `base` whose path is exactly `length` bytes long, made.
std::filesystem::path directory_of_length(const std::filesystem::path& base, std::size_t length) {
  std::string path = base.string();
  while (path.size() < length) {
    // 200 stays below the usual limit of 255 bytes for one name; the 1 taken off is for the slash.
    std::size_t piece = std::min<std::size_t>(200, length - path.size() - 1);
    // With 202 bytes to go, a piece of 200 and its slash would leave 1. A piece of 199 leaves 2
    // instead, which the next turn fills with "/d".
    if (length - path.size() - piece - 1 == 1) --piece;  // never leave room for a lone "/"
    path += "/" + std::string(piece, 'd');
  }
  std::filesystem::create_directories(path);
  return path;
}

// The path in "unexpected error: <path><tail>", or "" when the text has
// another shape.
std::string unexpected_error_path(const std::string& message, std::string_view tail) {
  const std::string_view lead = "unexpected error: ";
  if (!message.starts_with(lead) || !message.ends_with(tail)) return {};
  return message.substr(lead.size(), message.size() - lead.size() - tail.size());
}

// `parent`/.tmpXXXXXX with the six characters that `text` has right after
// `parent`/.tmp, when they are letters or digits; "" otherwise.
std::string home_below(const std::filesystem::path& parent, std::string_view text) {
  // The six characters are random and cannot be known beforehand, so they are taken from the
  // message to build the path it is then held against.
  const std::string start = parent.string() + "/.tmp";
  const std::size_t at = text.find(start);
  // Fewer than six characters after the start cannot be a home's name; past this check the suffix
  // has exactly six.
  if (at == std::string_view::npos || text.size() < at + start.size() + 6) return {};
  const std::string_view suffix = text.substr(at + start.size(), 6);
  if (!std::all_of(suffix.begin(), suffix.end(),
                   [](char c) { return std::isalnum(static_cast<unsigned char>(c)); })) {
    return {};
  }
  return start + std::string(suffix);
}

struct LongTmpdirRow {
  const char* step;
  const char* made_path;  // below the home
  // Length of TMPDIR: the home (11 bytes more) still fits the system's path
  // limit of 4095 bytes, the step's path does not.
  std::size_t tmpdir_length;
};

TEST_F(Sandbox, HomeIsRemovedWhenItsSettingsCannotBeMade) {
  const LongTmpdirRow rows[] = {
      {".claude", "/.claude", 4080},                      // home 4091 bytes, .claude 4099
      {"settings.json", "/.claude/settings.json", 4070},  // .claude 4089 bytes, settings.json 4103
  };
  for (const LongTmpdirRow& row : rows) {
    const std::filesystem::path parent = directory_of_length(temp.path(), row.tmpdir_length);
    // Even a few bytes off could make a different step fail than the one the row is about.
    ASSERT_EQ(parent.string().size(), row.tmpdir_length);
    const EnvOverride tmp("TMPDIR", parent.string());
    const auto expected_line = __LINE__ + 1;
    const gild::Failure failure = failure_of([] { const golden::TavikHome home; });
    // Names the path that could not be made, below the home that was.
    EXPECT_EQ(unexpected_error_path(failure.message(), ": InvalidFilename (os error 36): File name too long"),
              home_below(parent, failure.message()) + row.made_path)
        << row.step;
    EXPECT_EQ(failure.where().line(), expected_line) << row.step;
    // A constructor that throws never gets its own destructor run, so the home already made has to
    // be removed on the way out of the failure.
    EXPECT_TRUE(is_empty_dir(parent)) << row.step;
    // Clears the long chain of directories, so that the next row starts from an empty scratch
    // directory.
    for (const auto& made : std::filesystem::directory_iterator(temp.path()))
      std::filesystem::remove_all(made);
  }
}

TEST_F(Sandbox, MissingTemporaryDirectoryIsAnUnexpectedErrorAtTheCaller) {
  const EnvOverride tmp("TMPDIR", (temp.path() / "missing").string());
  const auto expected_line = __LINE__ + 1;
  const gild::Failure failure = failure_of([] { const gild::support::SandboxHome home; });
  const std::string home = home_below(temp.path() / "missing", failure.message());
  // Without this check, two messages of the wrong shape would pass below: both helpers give ""
  // then, and "" equals "".
  ASSERT_NE(home, "") << failure.message();
  EXPECT_EQ(unexpected_error_path(failure.message(), ": NotFound (os error 2): No such file or directory"),
            home);
  EXPECT_EQ(failure.where().line(), expected_line);
  // The missing directory was not created on the way to the home either.
  EXPECT_TRUE(is_empty_dir(temp.path()));
}

}  // namespace
