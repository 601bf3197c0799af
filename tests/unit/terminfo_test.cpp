/*
 * Checks how terminal descriptions become colour sequences. The load tests pass a terminal name to
 * load_terminal_colors and compare the foreground and reset texts it returns, while
 * without_padding and foreground_number are run directly on small tables. Some names rely on
 * descriptions installed on the system; CapabilityRules compiles its own with tic into a temporary
 * directory and points TERMINFO there. The helper classes change state of the whole process or the
 * file system and undo it in their destructors, so their scopes and declaration order matter.
 */
#include "report/terminfo.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "report/sink.hpp"
#include "report/terminfo_padding.hpp"

// POSIX leaves the declaration to the program; glibc declares it only with
// _GNU_SOURCE.
extern char** environ;  // NOLINT(readability-redundant-declaration)

namespace {

namespace fs = std::filesystem;

// Owns a fresh directory and deletes it with its contents on destruction. When creation fails the
// path stays empty, which is why tests assert on path() before they use it.
class TempDir {
 public:
  TempDir() {
    // mkdtemp replaces the six X characters in place, so the pattern has to be a writable string
    // and holds the real name afterwards.
    std::string pattern = (fs::temp_directory_path() / "gild-terminfo-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  ~TempDir() {
    // With an error_code, a failed removal is reported there instead of being thrown out of the
    // destructor.
    std::error_code ignored;
    if (!path_.empty()) fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// Sets an environment variable and on destruction restores the earlier value, or unsets the
// variable if there was none. The environment is shared by the whole process, so the change is
// visible to code called in between.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, const std::string& value) : name_(name) {
    // The old value is copied before setenv runs, because the pointer from getenv may no longer be
    // valid after the variable changes.
    if (const char* old = std::getenv(name)) old_ = old;
    ::setenv(name, value.c_str(), 1);
  }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;
  ~ScopedVariable() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  // Only the pointer is kept, so the name must outlive this object; a string literal does.
  const char* name_;
  // No value means the variable was not set, which differs from being set to an empty text.
  std::optional<std::string> old_;
};

// Sends standard output and error to a file while it lives.
class CapturedStandardStreams {
 public:
  // The original descriptors are duplicated before anything is redirected, since dup2 closes what
  // 1 and 2 referred to. Working on descriptors also catches output that bypasses the C++ streams,
  // such as that of a C library. O_TRUNC makes each capture start from an empty file.
  explicit CapturedStandardStreams(const fs::path& file)
      : saved_out_(::dup(STDOUT_FILENO)), saved_err_(::dup(STDERR_FILENO)) {
    // Both streams become copies of this one descriptor and share its file offset, so text from
    // one is placed after text from the other instead of over it.
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(fd, STDOUT_FILENO);
    ::dup2(fd, STDERR_FILENO);
    ::close(fd);
  }
  CapturedStandardStreams(const CapturedStandardStreams&) = delete;
  CapturedStandardStreams& operator=(const CapturedStandardStreams&) = delete;
  ~CapturedStandardStreams() {
    ::dup2(saved_out_, STDOUT_FILENO);
    ::dup2(saved_err_, STDERR_FILENO);
    ::close(saved_out_);
    ::close(saved_err_);
  }

 private:
  int saved_out_;
  int saved_err_;
};

// Binary mode keeps the bytes as they were written. A file that cannot be opened reads as an empty
// text.
std::string read_file(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Compiles terminfo source into `directory` with the system's tic.
bool compile_descriptions(const fs::path& directory, const std::string& source) {
  const fs::path source_file = directory / "descriptions.src";
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before tic reads it.
  std::ofstream(source_file) << source;
  std::string program = "tic";
  std::string output_flag = "-o";
  std::string output = directory.string();
  std::string input = source_file.string();
  // The spawn call takes pointers to non-const characters, so the arguments live in local strings,
  // and the null pointer ends the list.
  char* argv[] = {program.data(), output_flag.data(), output.data(), input.data(), nullptr};
  pid_t pid = 0;
  // posix_spawnp searches PATH and returns the error number itself, with 0 for success.
  if (::posix_spawnp(&pid, "tic", nullptr, nullptr, argv, environ) != 0) return false;
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid) return false;
  // A tic that was ended by a signal counts as a failure, like one with a non-zero exit status.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

struct ForegroundCase {
  const char* term;
  int color;
  const char* sequence;
};

// The colour number is the index into `foreground`. On xterm 9 gives the same text as 1 and 14 the
// same as 6, each 8 lower, whereas the 256-colour description has separate texts for 9 and 15.
TEST(TerminalColors, ForegroundFromSystemDescriptions) {
  const std::vector<ForegroundCase> cases = {
      {"xterm-256color", 0, "\x1b[30m"},
      {"xterm-256color", 1, "\x1b[31m"},
      {"xterm-256color", 2, "\x1b[32m"},
      {"xterm-256color", 3, "\x1b[33m"},
      {"xterm-256color", 6, "\x1b[36m"},
      {"xterm-256color", 9, "\x1b[91m"},
      {"xterm-256color", 15, "\x1b[97m"},
      // Eight colours: the bright ones fall back to their plain form.
      {"xterm", 1, "\x1b[31m"},
      {"xterm", 9, "\x1b[31m"},
      {"xterm", 14, "\x1b[36m"},
      // No setaf: nothing to write.
      {"vt100", 1, ""},
      {"dumb", 1, ""},
  };
  for (const ForegroundCase& c : cases) {
    const std::optional<gild::TerminalColors> colors = gild::load_terminal_colors(c.term);
    // Stops before an empty optional is dereferenced. vt100 and dumb must pass here too: a known
    // terminal without colours has a value, with empty sequences in it.
    ASSERT_TRUE(colors.has_value()) << c.term;
    EXPECT_EQ(colors->foreground[static_cast<std::size_t>(c.color)], c.sequence) << c.term << " " << c.color;
  }
}

// A terminal with nothing to reset by, such as dumb, still has a value and its reset text is
// empty.
TEST(TerminalColors, ResetFromSystemDescriptions) {
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"xterm-256color", "\x1b(B\x1b[m"},
      {"vt100", "\x1b[m\x0f"},
      {"dumb", ""},
  };
  for (const auto& [term, reset] : cases) {
    const std::optional<gild::TerminalColors> colors = gild::load_terminal_colors(term);
    ASSERT_TRUE(colors.has_value()) << term;
    EXPECT_EQ(colors->reset, reset) << term;
  }
}

TEST(TerminalColors, UnknownTerminalIsNoneAndSilent) {
  const TempDir dir;
  ASSERT_FALSE(dir.path().empty());
  const fs::path log = dir.path() / "streams";
  for (const char* term : {"gild-no-such-terminal", ""}) {
    std::optional<gild::TerminalColors> colors;
    {
      // The inner scope puts the real streams back before the expectations run, so that their
      // failure messages are not written into the log.
      const CapturedStandardStreams captured(log);
      colors = gild::load_terminal_colors(term);
    }
    EXPECT_FALSE(colors.has_value()) << term;
    EXPECT_EQ(read_file(log), "") << term;
  }
  EXPECT_FALSE(gild::load_terminal_colors(nullptr).has_value());
}

// Descriptions that no system terminal has, to reach every rule: reset by
// "sgr" (expanded with all parameters 0) or "op" when "sgr0" is missing, no
// colour without "setab", a count below the colour number, and padding marks
// that must not reach the output.
TEST(TerminalColors, CapabilityRules) {
  const TempDir dir;
  ASSERT_FALSE(dir.path().empty());
  // tic reads \E as the escape character, and lines starting with a tab continue the entry above.
  // Each of the four entries leaves out or limits something that the checks below depend on.
  ASSERT_TRUE(
      compile_descriptions(dir.path(),
                           "gild-sgr|reset by sgr only,\n"
                           "\tcolors#8, setaf=\\E[3%p1%dm, setab=\\E[4%p1%dm,\n"
                           "\tsgr=\\E[0%?%p1%t;7%;%?%p9%t;9%;m$<2>, op=\\E[39m,\n"
                           "gild-op|reset by op only,\n"
                           "\tcolors#8, setaf=\\E[3%p1%dm, setab=\\E[4%p1%dm, op=\\E[39;49m$<5.5*/>,\n"
                           "gild-nosetab|no background capability,\n"
                           "\tcolors#8, setaf=\\E[3%p1%dm, sgr0=\\E[m,\n"
                           "gild-two|two colours,\n"
                           "\tcolors#2, setaf=\\E[3%p1%dm, setab=\\E[4%p1%dm, sgr0=\\E[m,\n"))
      << "tic could not compile the test descriptions";
  // Makes the library look up names in the compiled directory. Being declared after `dir`, it is
  // destroyed first, so TERMINFO no longer names the directory when that is deleted.
  const ScopedVariable terminfo("TERMINFO", dir.path().string());

  const std::optional<gild::TerminalColors> sgr = gild::load_terminal_colors("gild-sgr");
  ASSERT_TRUE(sgr.has_value());
  // With all parameters 0 both conditions in sgr are false and add neither ";7" nor ";9", which
  // leaves "\x1b[0m" once the mark $<2> is dropped. The entry has op as well, so this also shows
  // that sgr comes before op.
  EXPECT_EQ(sgr->reset, "\x1b[0m");
  EXPECT_EQ(sgr->foreground[3], "\x1b[33m");

  const std::optional<gild::TerminalColors> op = gild::load_terminal_colors("gild-op");
  ASSERT_TRUE(op.has_value());
  EXPECT_EQ(op->reset, "\x1b[39;49m");

  const std::optional<gild::TerminalColors> nosetab = gild::load_terminal_colors("gild-nosetab");
  ASSERT_TRUE(nosetab.has_value());
  // A setaf alone is not enough for colours, yet the reset text does not depend on setab.
  for (const std::string& sequence : nosetab->foreground) EXPECT_EQ(sequence, "");
  EXPECT_EQ(nosetab->reset, "\x1b[m");

  const std::optional<gild::TerminalColors> two = gild::load_terminal_colors("gild-two");
  ASSERT_TRUE(two.has_value());
  // With two colours, 0 and 1 are used as they are, and 8 and 9 fall back to them. 2 and 6 are too
  // high and have no plain form to fall back to; 10 falls back to 2, which is still too high.
  const std::vector<std::pair<int, const char*>> expected = {
      {0, "\x1b[30m"}, {1, "\x1b[31m"}, {2, ""}, {6, ""}, {8, "\x1b[30m"}, {9, "\x1b[31m"}, {10, ""},
  };
  for (const auto& [color, sequence] : expected) {
    EXPECT_EQ(two->foreground[static_cast<std::size_t>(color)], sequence) << color;
  }
}

// As tput: only "$<" with digits, '.', '*' or '/' and then '>' is a mark.
TEST(TerminalColors, PaddingMarks) {
  // The text is scanned once: "$<$<1>2>" loses its inner mark, and the "$<2>" formed by the rest
  // stays. In "$$<3>>" the mark starts at the second dollar sign. Empty, unclosed or otherwise
  // malformed marks are kept unchanged.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"\x1b[m$<2>", "\x1b[m"}, {"$<5.5*/>\x1b[39;49m$<1>", "\x1b[39;49m"},
      {"$<>", "$<>"},           {"$<2", "$<2"},
      {"$<2x>", "$<2x>"},       {"$$<3>>", "$>"},
      {"$<$<1>2>", "$<2>"},     {"", ""},
  };
  for (const auto& [capability, stripped] : cases)
    EXPECT_EQ(gild::without_padding(capability), stripped) << capability;
}

struct NumberCase {
  int color;
  int color_count;
  std::optional<int> number;
};

// A number below the count is kept; otherwise one from 8 to 15 is lowered by 8 and tested again.
// So 9 of 9 becomes 1 while 8 of 9 stays 8, and 10 of 2 becomes 2, which is not below 2 and gives
// no number. A count of 0 or -1 leaves no usable colour.
TEST(TerminalColors, ForegroundNumber) {
  const std::vector<NumberCase> cases = {
      {1, 8, 1},
      {7, 8, 7},
      {8, 8, 0},
      {9, 8, 1},
      {15, 8, 7},
      {9, 16, 9},
      {15, 16, 15},
      {15, 256, 15},
      {8, 9, 8},
      {9, 9, 1},
      {1, 2, 1},
      {2, 2, std::nullopt},
      {9, 2, 1},
      {10, 2, std::nullopt},
      {1, -1, std::nullopt},
      {0, 0, std::nullopt},
  };
  for (const NumberCase& c : cases) {
    EXPECT_EQ(gild::foreground_number(c.color, c.color_count), c.number)
        << c.color << " of " << c.color_count;
  }
}

// The library's current terminal is one global: loads from several threads
// at once must not see each other's description.
TEST(TerminalColors, ConcurrentLoads) {
  // Each thread writes its own element and the vector is not resized meanwhile, so the results
  // need no lock.
  std::vector<std::optional<gild::TerminalColors>> results(8);
  {
    // A jthread joins in its destructor, so the end of this scope waits for every load before the
    // results are read.
    std::vector<std::jthread> threads;
    for (std::size_t i = 0; i < results.size(); ++i) {
      threads.emplace_back([&results, i] {
        // The two descriptions differ in both colour and reset text, so a mixture of them would
        // show in the checks below.
        const char* term = i % 2 == 0 ? "xterm-256color" : "vt100";
        for (int round = 0; round < 50; ++round) results[i] = gild::load_terminal_colors(term);
      });
    }
  }
  for (std::size_t i = 0; i < results.size(); ++i) {
    ASSERT_TRUE(results[i].has_value()) << i;
    EXPECT_EQ(results[i]->foreground[1], i % 2 == 0 ? "\x1b[31m" : "") << i;
    EXPECT_EQ(results[i]->reset, i % 2 == 0 ? "\x1b(B\x1b[m" : "\x1b[m\x0f") << i;
  }
}

}  // namespace
