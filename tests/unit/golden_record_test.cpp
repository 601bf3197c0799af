/*
 * Checks how golden files are compared, recorded or refused: a record value and a CI value decide
 * the mode, and expected_exit_code and expected_stdout act on it. The mode tests run one table
 * twice, first with plain arguments and then through environment variables. The GoldenRecord tests
 * put files into a scratch directory, call with a store of a chosen mode, and look at bytes,
 * inode, modification time and reported lines afterwards. The last test goes through the golden::
 * calls to the project's own files, so it must stay in modes that do not write. An EnvOverride has
 * to be in place before the call it is meant to affect.
 */
#include "gild/support/golden_record.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "gild/file_io.hpp"
#include "gild/support/golden_files.hpp"
#include "gild/unique_fd.hpp"
#include "golden_scratch.hpp"
#include "golden_support/tavik_golden.hpp"

namespace {

using gild::support::GoldenMode;
using golden_testing::EnvOverride;
using golden_testing::failure_of;
using golden_testing::ScratchDir;

// Modes are compared as text, so that a failed check prints words instead of numbers. A value
// outside the three enumerators leaves the switch and gives "?", which no expected name equals.
const char* mode_name(GoldenMode mode) {
  switch (mode) {
    case GoldenMode::Compare: return "compare";
    case GoldenMode::Record: return "record";
    case GoldenMode::Refused: return "refused";
  }
  return "?";
}

// Null and empty are different inputs: with record "1", a null ci gives Record, while an empty ci
// gives Refused.
struct ModeCase {
  const char* record;  // nullptr: unset
  const char* ci;
  GoldenMode expected;
};

// Only the exact text "1" asks for recording, so "01", " 1" and "1\n" compare. CI matters only
// once recording is asked for: record "0" with CI "1" stays Compare. Then its presence counts and
// not its value, so even "false" refuses.
const ModeCase mode_cases[] = {
    {nullptr, nullptr, GoldenMode::Compare}, {"1", nullptr, GoldenMode::Record},
    {"0", nullptr, GoldenMode::Compare},     {"", nullptr, GoldenMode::Compare},
    {"yes", nullptr, GoldenMode::Compare},   {"true", nullptr, GoldenMode::Compare},
    {"01", nullptr, GoldenMode::Compare},    {" 1", nullptr, GoldenMode::Compare},
    {"1\n", nullptr, GoldenMode::Compare},   {"1", "1", GoldenMode::Refused},
    {"1", "true", GoldenMode::Refused},      {"1", "", GoldenMode::Refused},
    {"1", "false", GoldenMode::Refused},     {"0", "1", GoldenMode::Compare},
    {nullptr, "1", GoldenMode::Compare},
};

std::string describe(const ModeCase& c) {
  return std::string("record=") + (c.record ? gild::quoted_text(c.record) : "(unset)") +
         " CI=" + (c.ci ? gild::quoted_text(c.ci) : "(unset)");
}

TEST(GoldenMode, OnlyExactlyOneRecordsAndAnyCiRefuses) {
  for (const ModeCase& c : mode_cases) {
    EXPECT_STREQ(mode_name(gild::support::golden_mode(c.record, c.ci)), mode_name(c.expected)) << describe(c);
  }
}

TEST(GoldenMode, ReadsGoldenTavikRecordAndCiFromTheEnvironment) {
  for (const ModeCase& c : mode_cases) {
    // Null has to become nullopt, which stands for an unset variable; a std::string cannot be
    // built from a null pointer.
    const auto value = [](const char* text) {
      return text ? std::optional<std::string>(text) : std::nullopt;
    };
    // Both variables are overridden in each row, null ones included, so that a CI value from the
    // surrounding build cannot turn an expected Record into Refused.
    const EnvOverride record("GOLDEN_TAVIK_RECORD", value(c.record));
    const EnvOverride ci("CI", value(c.ci));
    EXPECT_STREQ(mode_name(gild::support::golden_mode_from_environment(golden::record_variable)),
                 mode_name(c.expected))
        << describe(c);
  }
}

// The variable is the caller's: only the one asked about counts, and the
// refusal names it.
TEST(GoldenMode, TheRecordVariableIsTheCallersAndTheRefusalNamesIt) {
  const EnvOverride tavik("GOLDEN_TAVIK_RECORD", std::nullopt);
  const EnvOverride other("MYTOOL_RECORD", "1");
  // Without this, a run under CI would see "refused" on the next line.
  const EnvOverride no_ci("CI", std::nullopt);
  EXPECT_STREQ(mode_name(gild::support::golden_mode_from_environment("MYTOOL_RECORD")), "record");
  EXPECT_STREQ(mode_name(gild::support::golden_mode_from_environment("GOLDEN_TAVIK_RECORD")), "compare");
  // An empty value is still a set one, so the variable that just gave "record" now gives
  // "refused".
  const EnvOverride ci("CI", "");
  EXPECT_STREQ(mode_name(gild::support::golden_mode_from_environment("MYTOOL_RECORD")), "refused");
  EXPECT_EQ(gild::support::record_refused_message("MYTOOL_RECORD"),
            "MYTOOL_RECORD=1 asks to record the golden files, but recording is refused where CI is set");
}

// The store a suite makes from the environment: the caller's directory,
// variable and root, the mode that variable asks for, lines on standard error.
TEST(GoldenMode, TheStoreFromTheEnvironmentHoldsWhatTheCallerGave) {
  const EnvOverride other("MYTOOL_RECORD", "1");
  const EnvOverride no_ci("CI", std::nullopt);
  const gild::support::GoldenStore store =
      gild::support::golden_store_from_environment("golden/dir", "MYTOOL_RECORD", "/project");
  EXPECT_STREQ(mode_name(store.mode), "record");
  EXPECT_EQ(store.dir, "golden/dir");
  EXPECT_EQ(store.report_fd, STDERR_FILENO);
  EXPECT_EQ(store.record_variable, "MYTOOL_RECORD");
  EXPECT_EQ(store.project_root, "/project");
  // Laid over the "1" from the start of the test: the same variable, now unset, has to give
  // Compare.
  const EnvOverride unset("MYTOOL_RECORD", std::nullopt);
  EXPECT_STREQ(mode_name(gild::support::golden_store_from_environment("d", "MYTOOL_RECORD").mode), "compare");
}

TEST(ExitCodeFileText, IsTheDecimalAndALineFeedAndReadsBack) {
  struct Case {
    std::int32_t code;
    const char* text;
  };
  // The ends of the 32-bit range are included because INT32_MIN has no positive counterpart: code
  // that negates first and adds the sign later would break on it.
  const Case cases[] = {
      {0, "0\n"}, {2, "2\n"}, {-1, "-1\n"}, {INT32_MAX, "2147483647\n"}, {INT32_MIN, "-2147483648\n"}};
  const ScratchDir dir;
  for (const Case& c : cases) {
    EXPECT_EQ(gild::support::exit_code_file_text(c.code), c.text);
    // The result is true on failure, hence ASSERT_FALSE. All rows share one file name, so going on
    // after a failed write would read the previous row's value.
    ASSERT_FALSE(gild::detail::write_whole_file(dir.path() / "x.exitcode",
                                                gild::support::exit_code_file_text(c.code)));
    EXPECT_EQ(gild::support::read_exit_code_file(dir.path() / "x.exitcode"), c.code);
  }
}

// Recording the values they hold must leave the committed files alone.
TEST(ExitCodeFileText, IsTheFormOfEveryCommittedExitCodeFile) {
  for (const auto& entry : std::filesystem::directory_iterator(golden::golden_dir())) {
    // Other golden files, such as recorded standard output, have no exit code form to check.
    if (entry.path().extension() != ".exitcode") continue;
    const auto content = gild::detail::read_whole_file(entry.path());
    ASSERT_TRUE(content) << entry.path();
    // The value read is formatted again and compared with the raw bytes, so a file that reads well
    // but is spelled differently, say without its line feed, is still found.
    EXPECT_EQ(*content, gild::support::exit_code_file_text(gild::support::read_exit_code_file(entry.path())))
        << entry.path();
  }
}

TEST(RecordedLine, NamesFilesInsideTheProjectFromItsRoot) {
  const std::string root = GILD_SOURCE_DIR;
  EXPECT_EQ(gild::support::recorded_line(root + "/tests/golden/tavik/setup.exitcode", root),
            "recorded tests/golden/tavik/setup.exitcode\n");
  EXPECT_EQ(gild::support::recorded_line("/elsewhere/golden/setup.exitcode", root),
            "recorded /elsewhere/golden/setup.exitcode\n");
  // A sibling whose name starts like the root's is outside it.
  EXPECT_EQ(gild::support::recorded_line(root + "-other/setup.exitcode", root),
            "recorded " + root + "-other/setup.exitcode\n");
  // Without a root, every file is named as it is.
  EXPECT_EQ(gild::support::recorded_line(root + "/tests/golden/tavik/setup.exitcode", {}),
            "recorded " + root + "/tests/golden/tavik/setup.exitcode\n");
}

// Copies by iterators, so zero and high bytes get through, provided the caller built the string
// with its full length.
gild::support::ToolOutput output_of(std::int32_t exit_code, std::string stdout_text = {}) {
  return gild::support::ToolOutput{
      exit_code, std::vector<std::uint8_t>(stdout_text.begin(), stdout_text.end()), {}};
}

// A snapshot that shows whether a file was replaced or rewritten, even with equal bytes: the inode
// or the modification time gives it away.
struct FileState {
  std::string content;
  ino_t inode = 0;
  timespec modified{};
};

// A scratch golden directory and a file that collects the "recorded" lines.
class GoldenRecord : public ::testing::Test {
 protected:
  // Relies on the order in which the members are declared: report_dir_ must exist before
  // report_path_ is built from it, and that path before report_ opens it. O_APPEND puts each line
  // after the earlier ones.
  GoldenRecord()
      : report_path_(report_dir_.path() / "report"),
        report_(::open(report_path_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644)) {}

  // The store only borrows the descriptor; report_ goes on owning it. The empty root makes the
  // recorded lines name files by their full path, which the tests expect.
  gild::support::GoldenStore store(GoldenMode mode) const {
    return {mode, golden_.path(), report_.get(), "GOLDEN_TAVIK_RECORD", {}};
  }
  std::filesystem::path file(const char* name) const { return golden_.path() / name; }

  // The file with its modification time far in the past, so that any write shows.
  void put(const char* name, const std::string& content) const {
    ASSERT_FALSE(gild::detail::write_whole_file(file(name), content));
    // The first entry is the access time, the second the modification time: both 1,000,000,000
    // seconds after the epoch, in September 2001.
    const timespec times[2] = {{1'000'000'000, 0}, {1'000'000'000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, file(name).c_str(), times, 0), 0);
  }

  // Gives nullopt when stat fails, as it does for a missing file.
  std::optional<FileState> state(const char* name) const {
    struct stat status {};
    if (::stat(file(name).c_str(), &status) != 0) return std::nullopt;
    return FileState{gild::detail::read_whole_file(file(name)).value(), status.st_ino, status.st_mtim};
  }

  // Lists the whole directory, so a temporary file left beside the golden files shows too. The
  // iterator promises no order, hence the sorting.
  std::vector<std::string> entries() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(golden_.path())) {
      names.push_back(entry.path().filename());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  // Reads by path, since report_ is open for writing only. It returns every line since the fixture
  // was set up, so a test that records several times must allow for the earlier ones.
  std::string reported() const { return gild::detail::read_whole_file(report_path_).value(); }

 private:
  ScratchDir golden_;
  // Kept apart from golden_, so that entries() does not list the report.
  ScratchDir report_dir_;
  std::filesystem::path report_path_;
  gild::detail::UniqueFd report_;
};

void expect_untouched(const std::optional<FileState>& before, const std::optional<FileState>& after) {
  // Has to be an ASSERT: with only one of the two present, the lines below would read an empty
  // optional.
  ASSERT_EQ(before.has_value(), after.has_value());
  if (!before) return;
  EXPECT_EQ(after->content, before->content);
  // A file replaced by one with the same bytes has equal content but another inode.
  EXPECT_EQ(after->inode, before->inode);
  EXPECT_EQ(after->modified.tv_sec, before->modified.tv_sec);
  EXPECT_EQ(after->modified.tv_nsec, before->modified.tv_nsec);
}

TEST_F(GoldenRecord, AFileEditedByHandIsRecordedAgainAndNamed) {
  // Any other bytes count as a change, an equal value written differently too.
  for (const char* edited : {"7\n", "+0\r\n", "0", ""}) {
    SCOPED_TRACE(gild::quoted_text(edited));
    put("setup.exitcode", edited);
    const auto before = state("setup.exitcode");
    // The report grows with each turn of the loop, so a turn expects the earlier text plus exactly
    // one line.
    const std::string already_reported = reported();

    // Recording returns the tool's own 0, even in the turn where the file held 7.
    EXPECT_EQ(gild::support::expected_exit_code(store(GoldenMode::Record), output_of(0), "setup"), 0);
    const auto after = state("setup.exitcode");
    ASSERT_TRUE(after);
    EXPECT_EQ(after->content, "0\n");
    // Another inode shows that a new file took over the name and the old one was not overwritten
    // in place.
    EXPECT_NE(after->inode, before->inode);
    EXPECT_EQ(reported(), already_reported + "recorded " + file("setup.exitcode").string() + "\n");
    EXPECT_EQ(entries(), std::vector<std::string>{"setup.exitcode"});
  }
}

TEST_F(GoldenRecord, AFileThatHoldsWhatTheToolDidIsNotRewrittenNorNamed) {
  put("unknown_cmd.exitcode", "2\n");
  put("list_empty.stdout", "No\r\n");
  const auto exit_before = state("unknown_cmd.exitcode");
  const auto stdout_before = state("list_empty.stdout");

  EXPECT_EQ(gild::support::expected_exit_code(store(GoldenMode::Record), output_of(2), "unknown_cmd"), 2);
  EXPECT_EQ(gild::support::expected_stdout(store(GoldenMode::Record), output_of(2, "No\r\n"), "list_empty"),
            output_of(2, "No\r\n").stdout_bytes);
  expect_untouched(exit_before, state("unknown_cmd.exitcode"));
  expect_untouched(stdout_before, state("list_empty.stdout"));
  EXPECT_EQ(reported(), "");
}

TEST_F(GoldenRecord, MissingFilesAreCreatedWithTheToolsExactOutput) {
  // The length is given because a plain literal would end at the zero byte: 0xff, CR, LF, 0, a
  // space and "end" make 8 bytes. 0xff is never valid in UTF-8, so the output must be kept as
  // bytes and not as decoded text.
  const std::string output_bytes("\xff\r\n\x00 end", 8);
  EXPECT_EQ(gild::support::expected_exit_code(store(GoldenMode::Record), output_of(-1), "list_empty"), -1);
  EXPECT_EQ(
      gild::support::expected_stdout(store(GoldenMode::Record), output_of(-1, output_bytes), "list_empty"),
      output_of(-1, output_bytes).stdout_bytes);
  EXPECT_EQ(state("list_empty.exitcode").value().content, "-1\n");
  EXPECT_EQ(state("list_empty.stdout").value().content, output_bytes);
  // The report follows the order of the calls above, exit code first, while entries() sorts by
  // name.
  EXPECT_EQ(reported(), "recorded " + file("list_empty.exitcode").string() + "\nrecorded " +
                            file("list_empty.stdout").string() + "\n");
  EXPECT_EQ(entries(), (std::vector<std::string>{"list_empty.exitcode", "list_empty.stdout"}));
}

TEST_F(GoldenRecord, RefusedRecordingFailsAtTheCallerAndWritesNothing) {
  put("stop_all.exitcode", "0\n");
  const auto exit_before = state("stop_all.exitcode");
  // Passed explicitly, so that the failure has to carry this line and column and not a place
  // inside the library.
  const gild::SourceLocation where("tests/golden_tavik.cpp", 300, 36);
  const std::string refusal =
      "GOLDEN_TAVIK_RECORD=1 asks to record the golden files, but recording is refused where CI is set";

  // The tool's 5 differs from the 0 in the file, yet the failure speaks of the refusal and not of
  // a mismatch.
  const gild::Failure exit_failure = failure_of([&] {
    gild::support::expected_exit_code(store(GoldenMode::Refused), output_of(5), "stop_all", where);
  });
  EXPECT_EQ(exit_failure.message(), refusal);
  EXPECT_EQ(exit_failure.where().line(), 300u);
  EXPECT_EQ(exit_failure.where().column(), 36u);
  // A missing file is not created either.
  const gild::Failure stdout_failure = failure_of([&] {
    gild::support::expected_stdout(store(GoldenMode::Refused), output_of(0, "x"), "list_empty", where);
  });
  EXPECT_EQ(stdout_failure.message(), refusal);

  expect_untouched(exit_before, state("stop_all.exitcode"));
  EXPECT_EQ(entries(), std::vector<std::string>{"stop_all.exitcode"});
  EXPECT_EQ(reported(), "");
}

TEST_F(GoldenRecord, ComparingReturnsWhatTheFilesHoldAndWritesNothing) {
  put("deliver_no_target.exitcode", "1\n");
  put("list_empty.stdout", "");
  const auto exit_before = state("deliver_no_target.exitcode");
  // The file's 1 comes back and not the tool's 0: a difference is no failure here, the caller gets
  // the expected value and does the comparing.
  EXPECT_EQ(gild::support::expected_exit_code(store(GoldenMode::Compare), output_of(0), "deliver_no_target"),
            1);
  EXPECT_EQ(gild::support::expected_stdout(store(GoldenMode::Compare), output_of(0, "No\n"), "list_empty"),
            std::vector<std::uint8_t>{});
  expect_untouched(exit_before, state("deliver_no_target.exitcode"));
  EXPECT_EQ(reported(), "");

  // The reading failures are those of the golden files, at the caller.
  const gild::SourceLocation where("tests/golden_tavik.cpp", 95, 52);
  // setup.exitcode was never put, so reading it fails; the entries checked at the end show that
  // the attempt did not create it.
  const gild::Failure failure = failure_of(
      [&] { gild::support::expected_exit_code(store(GoldenMode::Compare), output_of(0), "setup", where); });
  EXPECT_EQ(failure.message(),
            "Failed to read " + file("setup.exitcode").string() + ": No such file or directory");
  EXPECT_EQ(failure.where().line(), 95u);
  EXPECT_EQ(failure.where().column(), 52u);
  EXPECT_EQ(entries(), (std::vector<std::string>{"deliver_no_target.exitcode", "list_empty.stdout"}));
}

TEST_F(GoldenRecord, AFileThatCannotBeRecordedFailsWithItsPath) {
  // A directory under the file's name makes recording fail for root as well, which permission bits
  // would not.
  std::filesystem::create_directories(file("setup.exitcode") / "inside");
  const gild::SourceLocation where("tests/golden_tavik.cpp", 200, 52);
  const gild::Failure failure = failure_of(
      [&] { gild::support::expected_exit_code(store(GoldenMode::Record), output_of(0), "setup", where); });
  EXPECT_EQ(failure.message(), "Failed to record " + file("setup.exitcode").string() + ": Is a directory");
  EXPECT_EQ(failure.where().line(), 200u);
  // The directory alone remains, so the failed attempt left no temporary file behind.
  EXPECT_EQ(entries(), std::vector<std::string>{"setup.exitcode"});
  EXPECT_EQ(reported(), "");
}

// The suite's own calls: the project's golden files and the environment's mode.
// Only modes that never write are used here, as other tests read those files.
TEST(GoldenTavikCalls, CompareWithTheProjectsFilesOrRefuseUnderCi) {
  // Differs from both files, 5 against 2 and text against nothing, so the values returned below
  // can only come from the files.
  const gild::support::ToolOutput output = output_of(5, "unexpected\n");
  {
    // CI needs no override here, since it plays no part unless recording is asked for.
    const EnvOverride record("GOLDEN_TAVIK_RECORD", std::nullopt);
    EXPECT_EQ(golden::golden_exit_code(output, "unknown_cmd"), 2);
    EXPECT_EQ(golden::golden_stdout(output, "list_empty"), std::vector<std::uint8_t>{});
  }
  const EnvOverride record("GOLDEN_TAVIK_RECORD", "1");
  // Must stand before the call below: with the record variable at "1" and CI unset, that call
  // would write 5 over the project's own file.
  const EnvOverride ci("CI", "true");
  // The failure is expected to name the line of the golden_exit_code call, so that call must stay
  // directly below this line.
  const auto expected_line = __LINE__ + 1;
  const gild::Failure failure = failure_of([&] { golden::golden_exit_code(output, "unknown_cmd"); });
  EXPECT_EQ(
      failure.message(),
      "GOLDEN_TAVIK_RECORD=1 asks to record the golden files, but recording is refused where CI is set");
  EXPECT_EQ(failure.where().line(), expected_line);
  // Reads the file itself, whatever the mode: it still holds 2, so the refused call did not write
  // its 5.
  EXPECT_EQ(gild::support::read_exit_code_file(golden::golden_dir() / "unknown_cmd.exitcode"), 2);
}

}  // namespace
