/*
 * Checks the readers of golden files against files written on the spot and against the project's
 * own golden directory. The exit code tests write text to a scratch file, read it back through
 * read_exit_code_file and compare either the parsed number or the failure message. The output
 * tests expect the same bytes back, without any trimming or decoding. The golden_dir tests go
 * through the lookup by case name, so they depend on GILD_SOURCE_DIR and on the files in the
 * source tree. Failures are also checked for the source position they carry, which must be the
 * caller's.
 */
#include "gild/support/golden_files.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <variant>

#include "gild/file_io.hpp"
#include "golden_scratch.hpp"
#include "golden_support/tavik_golden.hpp"

namespace {

using golden_testing::failure_of;
using golden_testing::ScratchDir;

// Either the value read or the failure message.
std::string outcome_of_reading(const std::filesystem::path& path) {
  // Folding the number and the message into one string lets a single table hold successes and
  // failures alike. Only gild::Failure is caught; another exception type escapes and fails the
  // test.
  try {
    return std::to_string(gild::support::read_exit_code_file(path));
  } catch (const gild::Failure& failure) {
    return failure.message();
  }
}

struct ExitCodeCase {
  const char* content;
  const char* expected;
};

TEST(GoldenExitCode, ParsesTrimmedSignedDecimalsAndNamesEachProblem) {
  // The digits are judged from left to right, and the first problem decides the message: in
  // "99999999999a" the tenth 9 already passes 2147483647, so the range error wins over the bad
  // letter. "-2147483648" must parse although its positive counterpart does not fit in 32 bits.
  const ExitCodeCase cases[] = {
      {"0", "0"},
      {"1\n", "1"},
      {"\r\n1\r\n", "1"},
      {"+0", "0"},
      {"-1", "-1"},
      {"\t\v\f 42 \n", "42"},
      {"2147483647", "2147483647"},
      {"-2147483648", "-2147483648"},
      {"\u00A0\u2003"
       "5"
       "\u0085",
       "5"},
      {"\u3000\u1680\u2028"
       "-7"
       "\u2029\u202F\u205F\u200A",
       "-7"},
      {"", "unexpected error: cannot parse integer from empty string"},
      {" \t\r\n", "unexpected error: cannot parse integer from empty string"},
      {"\u00A0\u2003\u0085", "unexpected error: cannot parse integer from empty string"},
      {"1 2", "unexpected error: invalid digit found in string"},
      {"0x10", "unexpected error: invalid digit found in string"},
      {"1_000", "unexpected error: invalid digit found in string"},
      {"+", "unexpected error: invalid digit found in string"},
      {"-", "unexpected error: invalid digit found in string"},
      {"+-1", "unexpected error: invalid digit found in string"},
      {"a9", "unexpected error: invalid digit found in string"},
      {"1\u00A02", "unexpected error: invalid digit found in string"},
      // Neither is White_Space, so neither is trimmed.
      {"\u200B"
       "1",
       "unexpected error: invalid digit found in string"},
      {"1\u180E", "unexpected error: invalid digit found in string"},
      {"\uFF11", "unexpected error: invalid digit found in string"},
      {"99999999999a", "unexpected error: number too large to fit in target type"},
      {"2147483648", "unexpected error: number too large to fit in target type"},
      {"-2147483649", "unexpected error: number too small to fit in target type"},
      {"-99999999999a", "unexpected error: number too small to fit in target type"},
  };
  const ScratchDir dir;
  const std::filesystem::path path = dir.path() / "case.exitcode";
  for (const ExitCodeCase& c : cases) {
    // write_whole_file returns an error code, which is false on success. The path is reused by
    // every row, so a failed write must stop the test before an earlier row's content is read.
    ASSERT_FALSE(gild::detail::write_whole_file(path, c.content));
    EXPECT_EQ(outcome_of_reading(path), c.expected) << "content: " << gild::quoted_text(c.content);
  }
}

TEST(GoldenExitCode, InvalidUtf8IsAReadFailure) {
  const ScratchDir dir;
  const std::filesystem::path path = dir.path() / "bad.exitcode";
  // In order: a byte UTF-8 never uses, a lead byte cut off from its continuation, an encoded
  // surrogate and an overlong NUL. The "1" stands in a literal of its own because a hex escape
  // would otherwise take it in as a further digit.
  for (const char* content : {"\xff", "1\xc3",
                              "\xed\xa0\x80"
                              "1",
                              "1\xc0\x80"}) {
    ASSERT_FALSE(gild::detail::write_whole_file(path, content));
    EXPECT_EQ(outcome_of_reading(path),
              "Failed to read " + path.string() + ": stream did not contain valid UTF-8")
        << gild::quoted_text(content);
  }
}

TEST(GoldenExitCode, UnreadableFilesGiveTheSystemsText) {
  const ScratchDir dir;
  const std::filesystem::path missing = dir.path() / "missing.exitcode";
  EXPECT_EQ(outcome_of_reading(missing),
            "Failed to read " + missing.string() + ": No such file or directory");
  std::filesystem::create_directory(dir.path() / "dir.exitcode");
  EXPECT_EQ(outcome_of_reading(dir.path() / "dir.exitcode"),
            "Failed to read " + (dir.path() / "dir.exitcode").string() + ": Is a directory");
}

TEST(GoldenOutput, BytesComeBackUnchanged) {
  const ScratchDir dir;
  const std::filesystem::path path = dir.path() / "x.stdout";
  // The explicit length of 11 keeps what follows the NUL; without it the string would end after
  // five bytes.
  const std::string content("No\r\n\xff\x00 end\n", 11);
  ASSERT_FALSE(gild::detail::write_whole_file(path, content));
  EXPECT_EQ(gild::support::read_output_file(path), std::vector<std::uint8_t>(content.begin(), content.end()));
  ASSERT_FALSE(gild::detail::write_whole_file(path, ""));
  EXPECT_EQ(gild::support::read_output_file(path), std::vector<std::uint8_t>{});
  // Many reads' worth, every byte value at every offset.
  std::string large(100003, '\0');
  // As 7 is odd, 256 consecutive steps yield each byte value once, and i / 256 shifts the next run
  // by one: index 0 gives 0, index 256 gives 1. A lost or repeated block therefore shows up.
  for (std::size_t i = 0; i < large.size(); ++i) large[i] = static_cast<char>((i * 7 + i / 256) & 0xFF);
  ASSERT_FALSE(gild::detail::write_whole_file(path, large));
  EXPECT_EQ(gild::support::read_output_file(path), std::vector<std::uint8_t>(large.begin(), large.end()));
}

TEST(GoldenOutput, MissingFileFailsAtTheCallersLine) {
  const ScratchDir dir;
  const std::filesystem::path path = dir.path() / "none.stdout";
  // The call must stay on the very next line, since where() has to name the line inside the
  // lambda, not one in the reader.
  const auto expected_line = __LINE__ + 1;
  const gild::Failure failure = failure_of([&] { gild::support::read_output_file(path); });
  EXPECT_EQ(failure.message(), "Failed to read " + path.string() + ": No such file or directory");
  EXPECT_EQ(failure.where().line(), expected_line);
  EXPECT_STREQ(failure.where().file_name(), "tests/unit/golden_files_test.cpp");
}

TEST(GoldenDir, IsUnderTheProjectRoot) {
  EXPECT_EQ(golden::golden_dir().string(), std::string(GILD_SOURCE_DIR) + "/tests/golden/tavik");
}

TEST(GoldenDir, MissingGoldenFileNamesItsPathAndTheCaller) {
  const auto expected_line = __LINE__ + 1;
  const gild::Failure failure = failure_of([] { golden::golden_exit_code("no_such_case"); });
  EXPECT_EQ(failure.message(), "Failed to read " + std::string(GILD_SOURCE_DIR) +
                                   "/tests/golden/tavik/no_such_case.exitcode: No such file or directory");
  EXPECT_EQ(failure.where().line(), expected_line);
}

TEST(GoldenDir, EveryCaseHasAReadableExitCode) {
  // The names are listed by hand, so a new golden case is covered here only once it is added. Only
  // readability is checked, not the value.
  for (const char* name : {"cleanup_session_empty", "deliver", "deliver_no_target", "list_empty",
                           "session_resume_empty", "setup", "stop_all", "stop_nonexistent", "unknown_cmd"}) {
    EXPECT_NO_THROW(golden::golden_exit_code(name)) << name;
  }
  EXPECT_NO_THROW(golden::golden_stdout("list_empty"));
}

}  // namespace
